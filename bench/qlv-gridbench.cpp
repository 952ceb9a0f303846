// Times what the query page's grid does on a ledger, through the widgets on
// the offscreen platform: qlv-gridbench LEDGERFOLDER [STRIDE]
// First screen, Ctrl+End, scroll-bar jumps, the month view, and the resident
// memory after the grid has shown every record (milliseconds, megabytes);
// with a STRIDE it shows only every STRIDE-th screen, for the largest ledgers.
#include "datamodule.h"
#include "dbgrid.h"
#include "error.h"
#include "statements.h"
#include "procstatus.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// The action and the painting it causes, in milliseconds.
double timed(QWidget &grid, const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    grid.grab(); // paints every visible cell, as the screen would
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *what, double value, double goal, const char *unit)
{
    std::printf("%-50s %10.2f %s (goal %.0f) %s\n", what, value, unit, goal, value <= goal ? "yes" : "NO");
    std::fflush(stdout);
}

void benchmark(int stride)
{
    TDataModule2 module;
    store::Query &list = module.ADOQuery_chaxun;
    ui::DBGrid grid;
    grid.resize(740, 400);
    grid.setRowSelect(true);
    grid.show();
    report("first screen of the query page", timed(grid, [&] {
               grid.setDataSource(&module.DataSource_chaxun);
               list.openWith(store::sql::kAllRecords);
           }), 20, "ms");
    std::printf("(%d records)\n", list.recordCount());
    grid.setFocus();
    report("Ctrl+End to the oldest record", timed(grid, [&] {
               QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
           }), 50, "ms");
    QScrollBar *bar = grid.verticalScrollBar();
    double slowest = 0;
    for (int jump = 1; jump < 10; ++jump)
        slowest = std::max(slowest, timed(grid, [&] { bar->setValue(bar->maximum() / 10 * jump); }));
    report("scroll-bar jump anywhere (slowest of 9)", slowest, 50, "ms");

    store::Query &totals = module.ADOQuery_tongji;
    ui::DBGrid totalsGrid;
    totalsGrid.setDataSource(&module.DataSource_tongji);
    totalsGrid.show();
    report("month view", timed(totalsGrid, [&] { totals.openWith(store::sql::kMonthTotals); }), 20, "ms");
    totals.openWith(store::sql::kDayTotals);
    totalsGrid.grab();

    QElapsedTimer all;
    all.start();
    const int page = std::max(1, bar->pageStep()) * stride;
    for (int value = 0; value <= bar->maximum(); value += page) {
        bar->setValue(value);
        grid.grab();
    }
    std::printf("(scrolled through every %d. screen in %.1f s)\n", stride, double(all.elapsed()) / 1000);
    report("resident memory after every record was shown", processStatusMegabytes("VmRSS"), 120, "MB");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int stride = argc == 3 ? std::atoi(argv[2]) : 1;
    if (argc < 2 || argc > 3 || stride < 1 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: qlv-gridbench LEDGERFOLDER [STRIDE]\n");
        return 2;
    }
    try {
        benchmark(stride);
    } catch (const store::Error &error) {
        std::fprintf(stderr, "qlv-gridbench: %s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
