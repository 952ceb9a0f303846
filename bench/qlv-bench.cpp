// Times the store's side of each user action on a ledger, the way the pages
// run it through the data module: qlv-bench LEDGERFOLDER [RUNS [ACTION]]
// Each action runs once to warm the caches, then RUNS times; the figures are
// milliseconds (min / median / max). The work is done on a copy of the
// ledger in a temporary folder (under TMPDIR), which the first opening brings
// up to date; the bulk work (append, reset) runs once each at the end.
#include "bulk.h"
#include "datamodule.h"
#include "dates.h"
#include "error.h"
#include "procstatus.h"
#include "settings.h"
#include "statements.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Params = QVariantMap;

int runs = 15;
QString only; // runs only the actions whose name holds it

bool selected(const char *action) { return only.isEmpty() || QString::fromUtf8(action).contains(only); }

struct Goal {
    double value;
    const char *unit;
};

void printHeader()
{
    std::printf("%-52s %6s %10s %10s %10s %10s  %s\n", "action", "runs", "min", "median", "max", "goal",
                "met");
}

void printLine(const char *action, int count, double min, double median, double max, Goal goal)
{
    const bool met = goal.value <= 0 || median <= goal.value;
    std::printf("%-52s %6d %10.2f %10.2f %10.2f %7.0f %-2s  %s\n", action, count, min, median, max,
                goal.value, goal.unit, goal.value <= 0 ? "-" : (met ? "yes" : "NO"));
    std::fflush(stdout);
}

// Runs the action once unmeasured, then `runs` times; prints the figures in ms.
void measure(const char *action, double goalMs, const std::function<void()> &run)
{
    if (!selected(action))
        return;
    run();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    printLine(action, runs, times.front(), times[times.size() / 2], times.back(), {goalMs, "ms"});
}

// What a grid shows of a result: the texts of every column of `rows` rows from `first` on.
void readRows(store::Query &query, int rows, int first = 0)
{
    const int shown = std::min(first + rows, query.recordCount());
    qsizetype characters = 0;
    for (int row = first; row < shown; ++row)
        for (int column = 0; column < query.fieldCount(); ++column)
            characters += query.text(row, column).size();
    if (characters < 0)
        std::abort(); // keeps the reads from being optimised away
}

void readAllRows(store::Query &query) { readRows(query, query.recordCount()); }

struct TotalsLine {
    QString period, direction, total;
};

// The statistics page takes a totals line from the current row of ADOQuery_tongji.
TotalsLine totalsLine(store::Query &totals, int row)
{
    totals.setCurrentRow(row);
    return {totals.fieldText(QStringLiteral("时间")), totals.fieldText(QStringLiteral("方向")),
            totals.fieldText(QStringLiteral("收支金额"))};
}

// The first expense line at or after `from` in the current totals view.
TotalsLine expenseLine(store::Query &totals, int from)
{
    for (int row = from; row < totals.recordCount(); ++row) {
        const TotalsLine line = totalsLine(totals, row);
        if (line.direction == QStringLiteral("支"))
            return line;
    }
    throw store::Error(QStringLiteral("the ledger holds no expense"));
}

Params breakdownParams(const TotalsLine &line)
{
    return {{QStringLiteral("total"), line.total},
            {QStringLiteral("direction"), line.direction},
            {QStringLiteral("period"), line.period}};
}

// The query page's list of every record, each row read once as a grid
// scrolled through it: the resident memory then.
void listAllRecords(TDataModule2 &dm)
{
    const double before = processStatusMegabytes("VmRSS");
    QElapsedTimer listing;
    listing.start();
    const int records = dm.ADOQuery_chaxun.recordCount();
    readAllRows(dm.ADOQuery_chaxun);
    const double listMs = double(listing.nsecsElapsed()) / 1e6;
    const double after = processStatusMegabytes("VmRSS");
    std::printf("ledger: %d records\n", records);
    printLine("resident memory, every record read (MB)", 1, after, after, after, {120, "MB"});
    printLine("  (resident memory before listing, MB)", 1, before, before, before, {0, ""});
    printLine("  (reading every record, ms, cold)", 1, listMs, listMs, listMs, {0, ""});
}

// Runs the action once; prints its time in ms, and the processor time it
// took (on a busy machine the two differ much).
void measureOnce(const char *action, double goalMs, const std::function<void()> &run)
{
    if (!selected(action))
        return;
    QElapsedTimer timer;
    timer.start();
    const std::clock_t processor = std::clock();
    run();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double processorMs = double(std::clock() - processor) * 1000 / CLOCKS_PER_SEC;
    printLine(action, 1, ms, ms, ms, {goalMs, "ms"});
    printLine("  (processor time of the above, ms)", 1, processorMs, processorMs, processorMs, {0, ""});
}

int ledgerVersion()
{
    store::Connection connection(QStringLiteral("version"));
    connection.open(QString::fromLatin1(store::kLedgerFileName), store::databasePassword());
    store::Query query(connection, QStringLiteral("version"));
    query.openWith(store::sql::kLedgerVersion);
    return query.fieldText(query.fieldName(0)).toInt();
}

// Made-up records over 25 years, as an import hands them over.
void appendRecords(store::Connection &connection, int count)
{
    const QDate first(2000, 1, 1);
    const QStringList categories{QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("购物")};
    store::BulkAppend bulk(connection);
    for (int i = 0; i < count; ++i)
        bulk.add(first.addDays(qint64(i) * 9131 / count).toString(Qt::ISODate), QStringLiteral("支"),
                 categories[i % 3], QString::number(1 + i % 997) + QStringLiteral(".25"), QStringLiteral("导入"));
    bulk.commit();
}

void bulkWork(TDataModule2 &m)
{
    for (const int count : {100000, 1000000}) {
        const QString action = QStringLiteral("bulk append of %1 records (one transaction)").arg(count);
        measureOnce(qPrintable(action), count / 50, [&] { appendRecords(m.ADOConnection1, count); });
    }
    measureOnce("  (count of records before the reset)", 0, [&] {
        m.ADOQuery_tongji.openWith(QStringLiteral("select count(*) from shouzhi"));
        std::printf("  (%d records)\n", m.ADOQuery_tongji.text(0, 0).toInt());
    });
    measureOnce("ledger reset (every record deleted)", 0,
                [&] { m.ADOQuery_shouzhi.executeWith(store::sql::kDeleteAllRecords); });
}

void deleteBenchmarkRecords(TDataModule2 &m, int count);

void benchmark()
{
    std::unique_ptr<TDataModule2> module;
    printHeader();
    const QString upgrade = QStringLiteral("open and bring the ledger of version %1 up to date").arg(ledgerVersion());
    measureOnce(qPrintable(upgrade), 0, [&] { module = std::make_unique<TDataModule2>(); });
    module.reset();
    module = std::make_unique<TDataModule2>();
    // Memory first, in a process that has done nothing else yet.
    if (selected("resident memory"))
        listAllRecords(*module);
    module.reset();
    measure("create the data module (open, key, 2 queries)", 100, [] { TDataModule2 created; });
    module = std::make_unique<TDataModule2>();
    TDataModule2 &m = *module;

    measure("all records newest first: first 50 rows", 20, [&] {
        m.ADOQuery_chaxun.openWith(store::sql::kAllRecords);
        readRows(m.ADOQuery_chaxun, 50);
    });
    const int records = m.ADOQuery_chaxun.recordCount();
    // Both as the first move after the list opens, when the day totals are read.
    measure("all records: the oldest 50 rows (Ctrl+End)", 50, [&] {
        m.ADOQuery_chaxun.openWith(store::sql::kAllRecords);
        readRows(m.ADOQuery_chaxun, 50, records - 50);
    });
    int place = 0;
    measure("all records: 50 rows at a scroll-bar jump", 50, [&] {
        m.ADOQuery_chaxun.openWith(store::sql::kAllRecords);
        place = (place + records / 7 + 12345) % std::max(1, records - 50);
        readRows(m.ADOQuery_chaxun, 50, place);
    });

    const QString startDate = store::toShortDate(m.ADOQuery_chushijine.fieldDate(QStringLiteral("日期")));
    measure("balance summary: both sums with :b", 10, [&] {
        m.ADOQuery_tongji.openWith(store::sql::kExpenseSince, {{QStringLiteral("b"), startDate}});
        m.ADOQuery_tongji.fieldText(QStringLiteral("支"));
        m.ADOQuery_tongji.openWith(store::sql::kIncomeSince, {{QStringLiteral("b"), startDate}});
        m.ADOQuery_tongji.fieldText(QStringLiteral("收"));
        m.ADOQuery_chushijine.fieldText(QStringLiteral("初始金额"));
    });

    measure("month view, all lines", 20, [&] {
        m.ADOQuery_tongji.openWith(store::sql::kMonthTotals);
        readAllRows(m.ADOQuery_tongji);
    });
    m.ADOQuery_tongji.openWith(store::sql::kMonthTotals);
    const TotalsLine month = expenseLine(m.ADOQuery_tongji, 0);
    measure("year view, all lines", 20, [&] {
        m.ADOQuery_tongji.openWith(store::sql::kYearTotals);
        readAllRows(m.ADOQuery_tongji);
    });
    // The newest year is still under way; the one before is a whole year.
    m.ADOQuery_tongji.openWith(store::sql::kYearTotals);
    const TotalsLine year = expenseLine(m.ADOQuery_tongji, 2);
    measure("day view, first 50 lines", 50, [&] {
        m.ADOQuery_tongji.openWith(store::sql::kDayTotals);
        readRows(m.ADOQuery_tongji, 50);
    });

    // The page shows the breakdown of the first line: the month under way.
    measure(qPrintable(QStringLiteral("category breakdown of the month line %1").arg(month.period)), 50, [&] {
        m.ADOQuery_bingtu.openWith(store::sql::kCategoryBreakdown, breakdownParams(month));
        readAllRows(m.ADOQuery_bingtu);
    });
    measure(qPrintable(QStringLiteral("category breakdown of the year line %1").arg(year.period)), 5, [&] {
        m.ADOQuery_bingtu.openWith(store::sql::kCategoryBreakdown, breakdownParams(year));
        readAllRows(m.ADOQuery_bingtu);
    });

    // The category with the most records in a generated ledger: the longest detail list.
    const Params detail = {{QStringLiteral("category"), QStringLiteral("餐饮")},
                           {QStringLiteral("direction"), QStringLiteral("支")},
                           {QStringLiteral("period"), year.period}};
    measure("detail rows of one category and year: first 50", 50, [&] {
        m.ADOQuery_chaxun.openWith(store::sql::kCategoryRecordsInPeriod, detail);
        readRows(m.ADOQuery_chaxun, 50);
    });
    measure("  (detail rows of one category and year: all rows)", 0, [&] {
        m.ADOQuery_chaxun.openWith(store::sql::kCategoryRecordsInPeriod, detail);
        readAllRows(m.ADOQuery_chaxun);
    });
    if (selected("  (detail rows of one category and year: all rows)"))
        std::printf("  (%s of %s: %d records)\n", qPrintable(detail.value(QStringLiteral("category")).toString()),
                    qPrintable(year.period), m.ADOQuery_chaxun.recordCount());
    Params monthDetail = detail;
    monthDetail[QStringLiteral("period")] = month.period;
    measure("detail rows of one category and month: all rows", 50, [&] {
        m.ADOQuery_chaxun.openWith(store::sql::kCategoryRecordsInPeriod, monthDetail);
        readAllRows(m.ADOQuery_chaxun);
    });

    const Params keyword = {{QStringLiteral("keyword"), QStringLiteral("超市")}};
    measure("remark search, common keyword: first 50 rows", 100, [&] {
        m.ADOQuery_chaxun.openWith(store::sql::kSearchRemark, keyword);
        readRows(m.ADOQuery_chaxun, 50);
    });
    measure("remark search that matches nothing", 600, [&] {
        m.ADOQuery_chaxun.openWith(store::sql::kSearchRemark, {{QStringLiteral("keyword"), QStringLiteral("无此备注")}});
    });
    int found = 0;
    measure("remark search, common keyword: all rows (count)", 600, [&] {
        m.ADOQuery_chaxun.openWith(store::sql::kSearchRemark, keyword);
        found = m.ADOQuery_chaxun.recordCount();
    });
    if (found)
        std::printf("  (the keyword %s is in %d records)\n", qPrintable(keyword.first().toString()), found);

    const Params record = {{QStringLiteral("date"), QDate::currentDate().toString(Qt::ISODate)},
                           {QStringLiteral("direction"), QStringLiteral("支")},
                           {QStringLiteral("category"), QStringLiteral("餐饮")},
                           {QStringLiteral("amount"), QStringLiteral("12.5")},
                           {QStringLiteral("remark"), QStringLiteral("基准测试")}};
    int inserted = 0;
    // The query page's list is open and read lazily, as it is from the start.
    m.ADOQuery_chaxun.openWith(store::sql::kAllRecords);
    measure("one record inserted (committed, durable)", 10, [&] {
        m.ADOQuery_shouzhi.executeWith(store::sql::kInsertRecord, record);
        ++inserted;
    });
    if (inserted >= 2)
        deleteBenchmarkRecords(m, inserted - 1);
    bulkWork(m);
}

void deleteBenchmarkRecords(TDataModule2 &m, int count)
{
    // The query page's list, opened again: the newest record is the current row.
    m.ADOQuery_chaxun.openWith(store::sql::kAllRecords);
    runs = count;
    measure("one record deleted (current row of the list)", 0, [&] {
        if (m.ADOQuery_chaxun.fieldText(QStringLiteral("备注")) != QStringLiteral("基准测试"))
            throw store::Error(QStringLiteral("the current row is not a benchmark record"));
        m.ADOQuery_chaxun.deleteCurrent();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool runsOk = true;
    if (args.size() > 2)
        runs = args.at(2).toInt(&runsOk);
    if (args.size() > 3)
        only = args.at(3);
    if (args.size() < 2 || args.size() > 4 || !runsOk || runs < 1) {
        std::fprintf(stderr, "usage: qlv-bench LEDGERFOLDER [RUNS [ACTION]]\n"
                             "Times each user action's store work on LEDGERFOLDER/qlv.dll "
                             "(RUNS times, default 15; only the actions whose name holds ACTION).\n");
        return 2;
    }
    // The ledger given is never written: the benchmark works on a copy.
    QTemporaryDir work;
    const QString name = QString::fromLatin1(store::kLedgerFileName);
    if (!QFile::copy(QDir(args.at(1)).filePath(name), QDir(work.path()).filePath(name))
        || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "qlv-bench: cannot copy %s to %s\n", qPrintable(QDir(args.at(1)).filePath(name)),
                     qPrintable(work.path()));
        return 1;
    }
    try {
        benchmark();
    } catch (const store::Error &error) {
        std::fprintf(stderr, "qlv-bench: %s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
