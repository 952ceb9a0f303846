// Times the category actions through the real window on a large ledger:
//   qlv-bench-categories LEDGERFOLDER [RUNS]
// LEDGERFOLDER/qlv.dll must be a copy: first the expense direction is filled
// up to 1,000 categories in all, then each action runs once to warm the
// caches and RUNS times (default 15). Figures are milliseconds, each action
// measured until the window has drawn its result.
#include "program.h"
#include "Unit1.h"

#include "connection.h"
#include "datamodule.h"
#include "error.h"
#include "pagecontrol.h"
#include "query.h"
#include "settings.h"
#include "statements.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kCategories = 1000;
constexpr double kGoalMs = 20;
int runs = 15;

int categoryCount(store::Query &query)
{
    query.openWith(store::sql::kAllCategories);
    return query.recordCount();
}

// Adds expense categories with sort numbers spread over 10 … 99, in one transaction.
void fillCategories(const QString &ledger)
{
    store::Connection connection(QStringLiteral("bench"));
    connection.open(ledger, store::databasePassword());
    store::Query query(connection, QStringLiteral("bench"));
    const int missing = kCategories - categoryCount(query);
    std::mt19937 random(9);
    std::uniform_int_distribution<int> number(10, 99);
    store::Connection::Transaction transaction(connection);
    for (int i = 0; i < missing; ++i)
        query.executeWith(store::sql::kInsertCategory,
                          {{QStringLiteral("direction"), QStringLiteral("支")},
                           {QStringLiteral("category"), QStringLiteral("基准分类%1").arg(i, 4, 10, QLatin1Char('0'))},
                           {QStringLiteral("number"), number(random)}});
    transaction.commit();
    std::printf("ledger: %d categories\n\n", categoryCount(query));
}

// Runs prepare unmeasured, then action until the window has drawn.
void measure(const char *name, const std::function<void()> &prepare, const std::function<void()> &action)
{
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        prepare();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        action();
        QApplication::processEvents();
        if (i > 0) // the first run warms the caches
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const bool goal = name[0] != ' '; // indented lines only explain the line above
    std::printf("%-44s %6d %8.2f %8.2f %8.2f %6.0f ms  %s\n", name, runs, times.front(), median, times.back(),
                goal ? kGoalMs : 0, !goal ? "-" : median <= kGoalMs ? "yes" : "NO");
    std::fflush(stdout);
}

template <typename T = QWidget> T *control(TForm1 &form, const char *name)
{
    auto *found = form.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        throw store::Error(QStringLiteral("no control %1").arg(QString::fromLatin1(name)));
    return found;
}

void benchmark()
{
    app::Program program;
    if (!program.start())
        throw store::Error(QStringLiteral("the ledger did not open"));
    TForm1 &form = *program.form1;
    form.show();
    QApplication::processEvents();
    std::printf("%-44s %6s %8s %8s %8s %9s  %s\n", "action", "runs", "min", "median", "max", "goal", "met");

    QWidget *ordering = control(form, "TabSheet12");
    QWidget *opening = control(form, "TabSheet11");
    measure("show the ordering page (grid loaded)", [&] { ui::showPage(opening); },
            [&] { ui::showPage(ordering); });

    // A category in the middle of the list, renumbered back and forth.
    store::Query &grid = DataModule2->ADOQuery_flpx;
    auto *number = control<QComboBox>(form, "ComboBox3");
    int save = 0;
    measure("save a sort number (update, grid reloaded)",
            [&] {
                grid.setCurrentRow(grid.recordCount() / 2);
                form.DBGrid5CellClick(&form, 1);
                number->setCurrentIndex(save++ % 2 ? 0 : 1);
            },
            [&] { control<QPushButton>(form, "Button29")->click(); });
    std::printf("  (saved %s / %s)\n", qPrintable(control<QLabel>(form, "Label44")->text()),
                qPrintable(control<QLabel>(form, "Label45")->text()));
    // What of the save is the durable commit: the rest is this reload.
    measure("  (the grid reloaded alone)", [] {}, [&] { form.TabSheet12Show(ordering); });

    auto *directions = control<QComboBox>(form, "ComboBox2");
    auto *categories = control<QComboBox>(form, "ComboBox1");
    measure("enter the entry page's category list",
            [&] {
                ui::showPage(control(form, "TabSheet1"));
                directions->setCurrentIndex(0);
                directions->setFocus();
            },
            [&] { categories->setFocus(); });
    std::printf("  (%d categories listed)\n", categories->count());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::initApplication(application);
    const QStringList args = application.arguments();
    bool runsOk = true;
    if (args.size() > 2)
        runs = args.at(2).toInt(&runsOk);
    if (args.size() < 2 || args.size() > 3 || !runsOk || runs < 1) {
        std::fprintf(stderr, "usage: qlv-bench-categories LEDGERFOLDER [RUNS]\n"
                             "Fills LEDGERFOLDER/qlv.dll (a copy) up to 1000 categories and times the "
                             "category actions through the window.\n");
        return 2;
    }
    if (!QDir::setCurrent(args.at(1))) {
        std::fprintf(stderr, "qlv-bench-categories: no folder %s\n", qPrintable(args.at(1)));
        return 1;
    }
    try {
        fillCategories(QString::fromLatin1(store::kLedgerFileName));
        benchmark();
    } catch (const store::Error &error) {
        std::fprintf(stderr, "qlv-bench-categories: %s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
