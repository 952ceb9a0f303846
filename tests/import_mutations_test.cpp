// Damaged Jet ledgers: every mutated copy of the fixtures (tests/tools/
// mutate_jet.py, fixed seed) ends in a correct import or a clear error, the
// ledger unchanged after an error, and no read outlives the time limit.
#include "harness.h"

#include "connection.h"
#include "error.h"
#include "importcopy.h"
#include "olderledger.h"
#include "query.h"
#include "settings.h"
#include "statements.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The time limit in milliseconds given to the reader for each mutated file; each file is also
// checked against it, plus two seconds.
constexpr int kTimeLimit = 5000;

// SHA-256 of the whole file, taken before and after an import to show that a refused import left
// the ledger unchanged.
QByteArray hashOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The older file's records as the import reads them; throws what the import throws.
QList<QStringList> olderRecords(store::Connection &older, const QString &path)
{
    // The progress callback never asks to stop; only the time limit is given.
    store::openOlderLedger(older, path, [](qint64) { return true; }, {kTimeLimit});
    store::Query query(older, QStringLiteral("older"));
    query.openWith(store::sql::kAllRecordsUnordered);
    return testing::allTexts(query);
}

} // namespace

class ImportMutationsTest : public QObject {
    Q_OBJECT
private slots:
    void damagedJetFilesEndInAnImportOrAClearError();
};

void ImportMutationsTest::damagedJetFilesEndInAnImportOrAClearError()
{
    // The import runs this reader program; it is cleared again at the end of the test.
    store::setReaderProgram(QStringLiteral(QLV_READER));
    testing::LedgerFolder folder;
    QTemporaryDir mutated;
    // The mutation script writes its damaged copies of the jet4 fixtures into the temporary folder
    // and must exit with 0.
    QCOMPARE(QProcess::execute(QStringLiteral("python3"),
                               {QStringLiteral(QLV_MUTATE_JET), QStringLiteral(QLV_FIXTURES "/jet4"), mutated.path()}),
             0);
    const QStringList files = QDir(mutated.path()).entryList(QDir::Files, QDir::Name);
    // The fixed seed yields exactly 200 files.
    QCOMPARE(files.size(), 200);

    store::Connection ledger(QStringLiteral("ledger"));
    ledger.open(folder.ledgerPath(), store::databasePassword());
    store::Connection older(QStringLiteral("older"));
    QMap<QString, QList<QStringList>> originals;
    QMap<QString, int> outcomes;
    for (const QString &name : files) {
        // The fixture name starts after the second dash of the mutated file's name, so
        // a-b-currency.mdb maps to currency.mdb.
        const QString source = name.section(u'-', 2);
        // Each undamaged fixture is read once, then reused for every copy made from it.
        if (!originals.contains(source))
            originals[source] = olderRecords(older, QStringLiteral(QLV_FIXTURES "/jet4/") + source);
        const QByteArray before = hashOf(folder.ledgerPath());
        QElapsedTimer clock;
        clock.start();
        try {
            // Reads the damaged copy once to get its records, then copies through a fresh query;
            // the count copied must equal the count read.
            const QList<QStringList> records = olderRecords(older, mutated.filePath(name));
            store::Query query(older, QStringLiteral("older"));
            query.openWith(store::sql::kAllRecordsUnordered);
            QCOMPARE(store::copyOlderRecords(query, ledger, [](qint64) { return true; }), qint64(records.size()));
            // A copy that imports but reads differently from its fixture is counted apart from one
            // that reads the same.
            ++outcomes[records == originals[source] ? QStringLiteral("imported as written")
                                                    : QStringLiteral("imported, values changed by the damage")];
        } catch (const store::Error &error) {
            // A refusal must give a non-blank text and leave the ledger's bytes as they were.
            QVERIFY2(!error.text().trimmed().isEmpty(), qPrintable(name));
            QVERIFY2(hashOf(folder.ledgerPath()) == before, qPrintable(name));
            ++outcomes[QStringLiteral("refused with a clear error")];
        }
        QVERIFY2(clock.elapsed() < kTimeLimit + 2000, qPrintable(name));
    }
    // Logs how many files ended in each outcome.
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        qInfo("%s: %d", qPrintable(it.key()), it.value());
    store::setReaderProgram(QString());
}

QTEST_GUILESS_MAIN(ImportMutationsTest)
#include "import_mutations_test.moc"
