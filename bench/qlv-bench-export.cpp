// Times the CSV export of every record of a ledger, as the query page runs it
// for "导出为CSV…" on the list of all records: qlv-bench-export LEDGERFOLDER [RUNS]
// The figures are milliseconds (min / median / max) and the largest resident
// memory; the goal is 3 s for a million records. The ledger is only read.
#include "connection.h"
#include "csv.h"
#include "procstatus.h"
#include "settings.h"
#include "statements.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qlv-bench-export LEDGERFOLDER [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    store::Connection connection(QStringLiteral("bench"));
    connection.open(QDir(args[1]).filePath(QStringLiteral("qlv.dll")), store::databasePassword());
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("records.csv"));
    const std::vector<store::CsvColumn> columns = {
        {QStringLiteral("日期"), QStringLiteral("日期")}, {QStringLiteral("方向"), QStringLiteral("方向")},
        {QStringLiteral("项目"), QStringLiteral("项目")}, {QStringLiteral("金额"), QStringLiteral("金额")},
        {QStringLiteral("备注"), QStringLiteral("备注")}};
    std::vector<double> times;
    qint64 rows = 0;
    const std::clock_t cpuStart = std::clock();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        store::writeCsv(connection, store::sql::kAllRecords, {}, columns, path, [&](qint64 written) {
            rows = written;
            return true;
        });
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double cpuPerRun = double(std::clock() - cpuStart) / CLOCKS_PER_SEC * 1000 / runs;
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("export of all records to CSV: %lld+ rows, %lld bytes, %d runs, ms min %.0f median %.0f max %.0f,"
                " goal 3000 ms %s; processor time %.0f ms a run; peak memory %.0f MB\n",
                rows, QFileInfo(path).size(), runs, times.front(), median, times.back(),
                median <= 3000 ? "met" : "NOT MET", cpuPerRun, processStatusMegabytes("VmHWM"));
    return median <= 3000 ? 0 : 1;
}
