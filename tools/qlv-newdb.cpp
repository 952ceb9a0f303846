// Writes a starter ledger qlv.dll into a folder.
#include "error.h"
#include "foldername.h"
#include "ledgerfile.h"
#include "settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Exits with 2 on wrong usage, 1 on any store::Error, and 0 only after the ledger is written and
// its path printed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a new encrypted ledger qlv.dll into FOLDER."));
    parser.addHelpOption();
    QCommandLineOption password(QStringLiteral("password"),
                                QStringLiteral("The first login password (empty when not given)."),
                                QStringLiteral("text"));
    parser.addOption(password);
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where to write qlv.dll."));
    parser.process(app);
    // Exactly one folder is required; showHelp ends the process with status 2, so nothing below
    // runs.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString folder = parser.positionalArguments().front();
    const QString path = QDir(folder).filePath(QString::fromLatin1(store::kLedgerFileName));
    try {
        // A non-empty reason means the folder is refused; throwing it as store::Error sends it to
        // the same report as a failure from createLedger.
        if (const QString reason = store::unusableFolderName(folder); !reason.isEmpty())
            throw store::Error(reason);
        // Without --password, value() gives an empty string, which becomes the first login
        // password.
        store::createLedger(path, parser.value(password), store::databasePassword());
    } catch (const store::Error &error) {
        std::fprintf(stderr, "qlv-newdb: %s\n", qPrintable(error.text()));
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return 0;
}
