// Times the history import on an older ledger file, or the import of a bill:
//   qlv-bench-import OLDERFILE [READER]
//   qlv-bench-import --bill BILLFILE [READER]
//   qlv-bench-import --make-bill ROWS BILLFILE
// OLDERFILE is a Jet 4 ledger or an older Qelvo ledger (never changed); either
// is read by READER, by default qlv-reader in the build tree. A bill is read
// into rows of cells as the window gets them, previewed (mapped and checked
// for duplicates against a ledger) and imported; its figures are the clock
// time of each step and this process's peak resident memory. --make-bill
// writes a payment app's bill of ROWS records (UTF-8 with BOM, a preamble and
// summary lines) to try it on.
// Each run copies into a fresh starter ledger in a temporary folder; the
// figures are the reading (the child process and the table in memory) and
// the copy into the ledger, in seconds of clock and of this process's
// processor time (the machine may be shared).
#include "billimport.h"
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
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

double secondsSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e9; }

double processorSecondsSince(std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC; }

} // namespace

int benchBill(const QString &path)
{
    QTemporaryDir folder;
    const QString ledgerPath = QDir(folder.path()).filePath(QStringLiteral("qlv.dll"));
    store::createLedger(ledgerPath, QString(), store::databasePassword());
    store::Connection ledger(QStringLiteral("ledger"));
    ledger.open(ledgerPath, store::databasePassword());

    QElapsedTimer timer;
    timer.start();
    const store::BillText bill = store::readBill(path);
    const double reading = secondsSince(timer);
    const double readMemory = processStatusMegabytes("VmHWM");
    timer.restart();
    const int header = store::billHeaderRow(bill);
    const store::BillMapping mapping = store::billMappingFor(ledger, bill.rows.value(header));
    const store::BillPreview preview = store::previewBill(ledger, bill, header, mapping);
    const double previewing = secondsSince(timer);
    const double previewMemory = processStatusMegabytes("VmHWM");
    timer.restart();
    const store::BillImportResult result =
        store::importBill(ledger, preview, mapping, false, [](qint64) { return true; });
    const double importing = secondsSince(timer);
    std::printf("%s: %lld rows (%s, delimiter %s) read in %.2f s, mapped and checked in %.2f s "
                "(preview %.2f s; peak resident memory %.0f MB after reading, %.0f MB after mapping); %lld imported in %.2f s "
                "(%lld duplicates left out, %lld skipped, %lld invalid); peak resident memory %.0f MB\n",
                qPrintable(path), static_cast<long long>(bill.rows.size()), qPrintable(bill.encoding),
                bill.delimiter == u'\t' ? "tab" : qPrintable(QString(bill.delimiter)), reading, previewing,
                reading + previewing, readMemory, previewMemory, static_cast<long long>(result.imported), importing,
                static_cast<long long>(result.duplicatesLeftOut), static_cast<long long>(result.skipped),
                static_cast<long long>(result.invalid), processStatusMegabytes("VmHWM"));
    return 0;
}

int makeBill(qint64 rows, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    QByteArray text = "\xEF\xBB\xBF账单明细\n账号：someone@example.com\n起始时间：[2020-01-01]\n"
                      "导出时间：[2026-12-13]\n共笔记录\n"
                      "交易时间,交易分类,交易对方,商品说明,收/支,金额,收/付款方式,交易状态,备注\n";
    const char *const categories[] = {"餐饮美食", "餐饮", "交通出行", "日用百货", "工资"};
    const QDate first(2020, 1, 1);
    for (qint64 i = 0; i < rows; ++i) {
        const bool income = i % 10 == 0;
        text += QStringLiteral("%1 %2:%3:00,%4,商户%5,商品%6,%7,\"%8.%9\",余额,交易成功,\n")
                    .arg(first.addDays(i / 40).toString(Qt::ISODate))
                    .arg(i % 24, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'))
                    .arg(QString::fromUtf8(categories[income ? 4 : i % 4]))
                    .arg(i % 997).arg(i)
                    .arg(income ? QStringLiteral("收入") : QStringLiteral("支出"))
                    .arg(QLocale(QLocale::English).toString(qint64(1 + i % 4000)))
                    .arg(i % 100, 2, 10, QChar(u'0'))
                    .toUtf8();
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    text += "------------------------------------------------\n共笔记录,收入：笔,支出：笔\n";
    file.write(text);
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "--make-bill")
        return makeBill(QByteArray(argv[2]).toLongLong(), QString::fromLocal8Bit(argv[3]));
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
        std::fputs("usage: qlv-bench-import OLDERFILE [READER]\n       qlv-bench-import --bill BILLFILE [READER]\n"
                   "       qlv-bench-import --make-bill ROWS BILLFILE\n", stderr);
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
