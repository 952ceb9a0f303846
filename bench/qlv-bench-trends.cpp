// Times the trend window and the PDF report of a year on a large ledger:
//   qlv-bench-trends LEDGERFOLDER [RUNS] [REPORT.pdf]
// Reads LEDGERFOLDER/qlv.dll (nothing is written to it) and measures, for
// the newest year, the window opening until it has drawn, a step to the
// year before until it has drawn, and the report written as a PDF (kept at
// REPORT.pdf when given). Each action runs once to warm the caches, then
// RUNS times (default 15). Figures are milliseconds of wall time, and the
// median of the process's processor time beside them (the machine may be shared).
#include "trendwindow.h"

#include "connection.h"
#include "error.h"
#include "query.h"
#include "report.h"
#include "settings.h"
#include "trend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

int runs = 15;

double processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void measure(const char *name, double goalMs, const std::function<void()> &prepare,
             const std::function<void()> &action)
{
    std::vector<double> times, cpu;
    for (int i = 0; i <= runs; ++i) {
        prepare();
        QApplication::processEvents();
        QElapsedTimer timer;
        const double cpuBefore = processorMs();
        timer.start();
        action();
        QApplication::processEvents();
        if (i > 0) { // the first run warms the caches
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            cpu.push_back(processorMs() - cpuBefore);
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    const double median = times[times.size() / 2];
    std::printf("%-36s %6d %8.2f %8.2f %8.2f %8.2f %6.0f ms  %s\n", name, runs, times.front(), median, times.back(),
                cpu[cpu.size() / 2], goalMs, median <= goalMs ? "yes" : "NO");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qlv-bench-trends LEDGERFOLDER [RUNS] [REPORT.pdf]\n");
        return 2;
    }
    if (argc > 2)
        runs = std::max(1, atoi(argv[2]));
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    try {
        store::Connection connection(QStringLiteral("bench"));
        connection.open(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("qlv.dll")),
                        store::databasePassword());
        store::Query watched(connection, QStringLiteral("watched"));
        const int year = store::newestYear(connection).value_or(2024);
        std::printf("year %d\n%-36s %6s %8s %8s %8s %8s %9s  %s\n", year, "action", "runs", "min", "median", "max",
                    "cpu", "goal", "met");

        measure("  the year's figures read", 20, [] {}, [&] { store::yearTrend(connection, year); });
        std::unique_ptr<TrendWindow> window;
        measure("trend window opens", 50, [&] { window.reset(); }, [&] {
            window = std::make_unique<TrendWindow>(connection, watched, year);
            window->show();
        });
        int shown = year;
        measure("step a year", 20, [] {}, [&] {
            shown = shown == year ? year - 1 : year;
            window->showYear(shown);
        });
        window.reset();

        QTemporaryDir scratch;
        const QString pdf = keep.isEmpty() ? scratch.filePath(QStringLiteral("report.pdf")) : keep;
        measure("PDF report of the year", 1000, [] {}, [&] {
            app::writeReportPdf(app::readReport(connection, QString::number(year)), pdf);
        });
    } catch (const store::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
