// Times the history import on an older ledger file, or the reading of a bill:
//   qlv-bench-import OLDERFILE [READER]
//   qlv-bench-import --bill BILLFILE [READER]
// OLDERFILE is a Jet 4 ledger or an older Qelvo ledger (never changed); either
// is read by READER, by default qlv-reader in the build tree. A bill is read
// into rows of cells as the window gets them; its figures are the reading's
// clock time and this process's peak resident memory.
// Each run copies into a fresh starter ledger in a temporary folder; the
// figures are the reading (the child process and the table in memory) and
// the copy into the ledger, in seconds of clock and of this process's
// processor time (the machine may be shared).
#include "billtext.h"
#include "connection.h"
#include "error.h"
#include "ledgerfile.h"
#include "importcopy.h"
#include "olderledger.h"
#include "query.h"
#include "settings.h"
#include "statements.h"

#include "procstatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

double secondsSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e9; }

double processorSecondsSince(std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC; }

} // namespace

int benchBill(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const store::BillText bill = store::readBill(path);
    std::printf("%s: %lld rows (%s, delimiter %s) read in %.2f s; peak resident memory %.0f MB\n", qPrintable(path),
                static_cast<long long>(bill.rows.size()), qPrintable(bill.encoding),
                bill.delimiter == u'\t' ? "tab" : qPrintable(QString(bill.delimiter)), secondsSince(timer),
                processStatusMegabytes("VmHWM"));
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--bill") {
        store::setReaderProgram(argc > 3 ? QString::fromLocal8Bit(argv[3])
                                         : QCoreApplication::applicationDirPath() + QStringLiteral("/../app/qlv-reader"));
        try {
            return benchBill(QString::fromLocal8Bit(argv[2]));
        } catch (const store::Error &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.text()));
            return 1;
        }
    }
    if (argc < 2) {
        std::fputs("usage: qlv-bench-import OLDERFILE [READER]\n       qlv-bench-import --bill BILLFILE [READER]\n", stderr);
        return 2;
    }
    const QString olderFile = QString::fromLocal8Bit(argv[1]);
    store::setReaderProgram(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                        : QCoreApplication::applicationDirPath() + QStringLiteral("/../app/qlv-reader"));
    try {
        QTemporaryDir folder;
        const QString ledgerPath = QDir(folder.path()).filePath(QStringLiteral("qlv.dll"));
        store::createLedger(ledgerPath, QString(), store::databasePassword());
        store::Connection ledger(QStringLiteral("ledger"));
        ledger.open(ledgerPath, store::databasePassword());
        store::Connection older(QStringLiteral("older"));
        const auto keepGoing = [](qint64) { return true; };

        QElapsedTimer timer;
        timer.start();
        store::openOlderLedger(older, olderFile, keepGoing, {3600 * 1000});
        store::Query records(older, QStringLiteral("older"));
        records.openWith(store::sql::kAllRecordsUnordered);
        const int count = records.recordCount();
        const double reading = secondsSince(timer);

        timer.restart();
        const std::clock_t processorStart = std::clock();
        const qint64 copied = store::copyOlderRecords(records, ledger, keepGoing);
        const double copying = secondsSince(timer);
        std::printf("%s: %d records read in %.2f s, %lld copied in %.2f s (processor %.2f s)\n", argv[1], count,
                    reading, static_cast<long long>(copied), copying, processorSecondsSince(processorStart));
        return copied == count ? 0 : 1;
    } catch (const store::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
