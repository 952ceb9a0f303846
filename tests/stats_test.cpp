// The statistics page: period totals, the category breakdown and its title.
#include "reviewpages.h"

#include "look.h"
#include "Unit3.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>

using testing::ProgramUnderTest;
using namespace review;

namespace {

using Rows = QList<QStringList>;

// Appended to the chosen period and direction to form the breakdown's title in Label10; with
// nothing chosen the title is this tail alone, as emptyLedger expects.
const QString kTitleTail = QStringLiteral("    按收支项目分类统计表");

// Grids are looked up by object name: DBGrid2 holds the period totals and DBGrid3 the category
// breakdown of the chosen totals line.
ui::DBGrid *totalsGrid(const ProgramUnderTest &p) { return control<ui::DBGrid>(p, "DBGrid2"); }
ui::DBGrid *breakdownGrid(const ProgramUnderTest &p) { return control<ui::DBGrid>(p, "DBGrid3"); }
QString text(const ProgramUnderTest &p, const char *label) { return control<QLabel>(p, label)->text(); }

// The chosen line as the hidden labels and the title hold it.
QStringList chosenLine(const ProgramUnderTest &p)
{
    // The order matches line(): period, direction, total, then the title, so a whole chosen line
    // compares in one QCOMPARE.
    return {text(p, "Label9"), text(p, "Label12"), text(p, "Label13"), text(p, "Label10")};
}

// Builds the expected chosenLine(); for example line("2024-06", "支", "900") gives the title
// "2024-06支" followed by kTitleTail.
QStringList line(const QString &period, const QString &direction, const QString &total)
{
    return {period, direction, total, period + direction + kTitleTail};
}

// Which period arrows stand visible: 日, 月, 年.
QList<bool> arrows(const ProgramUnderTest &p)
{
    // Tests expect exactly one arrow visible at a time; opening the page gives month view, {false,
    // true, false}.
    return {!control(p, "Label16")->isHidden(), !control(p, "Label21")->isHidden(),
            !control(p, "Label18")->isHidden()};
}

// Why the grid does not show the text of that column whole, or an empty text
// when it does: the cell must end inside the grid, hold the text with the
// cell's margins (2 px a side and the grid line), and nothing scroll sideways.
QString cutOff(ui::DBGrid *grid, int column, const QString &text)
{
    // Checked first so that a text that is missing is reported as missing rather than as a width
    // problem.
    if (!shownColumn(grid, column).contains(text))
        return QStringLiteral("%1 not shown").arg(text);
    // The cell's right edge in viewport coordinates; past the viewport width the cell is clipped
    // even when the column itself is wide enough.
    const int right = grid->columnViewportPosition(column) + grid->columnWidth(column);
    // The 5 px are the two 2 px margins plus the 1 px grid line, so a text 140 px wide needs a
    // column of at least 145.
    const int needed = grid->fontMetrics().horizontalAdvance(text) + 5;
    // Any horizontal scroll range counts as failure too, since part of the row would then sit out
    // of view.
    if (grid->horizontalScrollBar()->maximum() > 0 || right > grid->viewport()->width() ||
        needed > grid->columnWidth(column))
        return QStringLiteral("%1: column %2 is %3 wide, needs %4, ends at %5 of %6, scrolls %7")
            .arg(grid->objectName())
            .arg(column)
            .arg(grid->columnWidth(column))
            .arg(needed)
            .arg(right)
            .arg(grid->viewport()->width())
            .arg(grid->horizontalScrollBar()->maximum());
    // Empty means the text shows whole; callers compare the result against QString().
    return QString();
}

// QTest::mouseClick with no position clicks the widget's centre.
void click(const ProgramUnderTest &p, const char *button) { QTest::mouseClick(control(p, button), Qt::LeftButton); }

void openPage(ProgramUnderTest &p, const Rows &records)
{
    // Login comes first so records can be added; the statistics tab is shown only after every
    // record is in.
    p.login();
    // QStringList::value() yields an empty string for a missing field, so a shorter row passes
    // empty values instead of failing.
    for (const QStringList &r : records)
        addRecord(r.value(0), r.value(1), r.value(2), r.value(3));
    showTab(p, "TabSheet3");
}

} // namespace

class StatsTest : public QObject {
    Q_OBJECT
private slots:
    void emptyLedger();
    void shares_data();
    void shares();
    void eachDirectionBreaksDownItsOwnRecords();
    void dayViewKeepsTheChosenLine();
    void keyboardMovementDoesNotRebuild();
    void yearLinesSelectTheWholeYear();
    void choosingALineRepaintsOnlyWhatChanged();
    void comingBackShowsTheNewestMonth();
    void widestAmountsShowWhole();
};

void StatsTest::emptyLedger()
{
    ProgramUnderTest p;
    openPage(p, {});
    // With no records nothing is chosen: period, direction and total are empty and the title is
    // kTitleTail alone.
    QCOMPARE(chosenLine(p), (QStringList{QString(), QString(), QString(), kTitleTail}));
    // The query is open even with no rows, and no message box is shown for the empty ledger.
    QVERIFY(DataModule2->ADOQuery_bingtu.isOpen());
    QVERIFY(shownRows(totalsGrid(p)).isEmpty());
    QVERIFY(shownRows(breakdownGrid(p)).isEmpty());
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void StatsTest::shares_data()
{
    QTest::addColumn<Rows>("records");
    QTest::addColumn<QString>("total");
    QTest::addColumn<Rows>("breakdown");
    // An older month and the other direction stay out of the newest month's expenses.
    const Rows others = {{"2024-05-31", "支", "餐饮", "999"}, {"2024-06-10", "收", "工资", "5000"}};
    // Each share is 300 of 900, 33.3 %, shown as 33; the June expense total is 900 because the 999
    // lies in May and the 5000 is income.
    QTest::newRow("900 in three equal parts")
        << others + Rows{{"2024-06-01", "支", "餐饮", "300"}, {"2024-06-02", "支", "交通", "300"},
                         {"2024-06-30", "支", "其他", "300"}}
        << "900"
        << Rows{{"餐饮", "300", "33", "%"}, {"交通", "300", "33", "%"}, {"其他", "300", "33", "%"}};
    // 餐饮 sums its two records, 200 + 50 = 250; shares are 130/1000 = 13, 250/1000 = 25 and
    // 620/1000 = 62, expected in that ascending order.
    QTest::newRow("1000 listed smallest share first")
        << others + Rows{{"2024-06-01", "支", "餐饮", "200"}, {"2024-06-15", "支", "餐饮", "50"},
                         {"2024-06-02", "支", "交通", "130"}, {"2024-06-03", "支", "其他", "620"}}
        << "1000"
        << Rows{{"交通", "130", "13", "%"}, {"餐饮", "250", "25", "%"}, {"其他", "620", "62", "%"}};
    // 0.1/0.3 is 33.3 shown as 33 and 0.2/0.3 is 66.7 shown as 67, so shares round to the nearest
    // whole percent rather than truncate.
    QTest::newRow("amounts with decimals")
        << others + Rows{{"2024-06-01", "支", "餐饮", "0.1"}, {"2024-06-02", "支", "交通", "0.2"}}
        << "0.3" << Rows{{"餐饮", "0.1", "33", "%"}, {"交通", "0.2", "67", "%"}};
}

void StatsTest::shares()
{
    QFETCH(Rows, records);
    QFETCH(QString, total);
    QFETCH(Rows, breakdown);
    ProgramUnderTest p;
    openPage(p, records);
    // Chooses the June expense line explicitly, whatever line the page chose on opening.
    clickTotalsLine(p, QStringLiteral("2024-06"), QStringLiteral("支"));

    QCOMPARE(chosenLine(p), line(QStringLiteral("2024-06"), QStringLiteral("支"), total));
    Rows shown = shownRows(breakdownGrid(p));
    // Sorting both sides compares the rows regardless of order; the comma operator runs both sorts
    // under the one if.
    if (total == QLatin1String("900")) // equal shares have no order among them
        std::sort(shown.begin(), shown.end()), std::sort(breakdown.begin(), breakdown.end());
    QCOMPARE(shown, breakdown);
    // The percent title is split over the last two columns, the % sign standing in a 15 px column
    // of its own.
    QCOMPARE(titles(breakdownGrid(p)), (QStringList{QStringLiteral("项目"), QStringLiteral("总金额"),
                                                    QStringLiteral("所占百分"), QStringLiteral("比")}));
    QCOMPARE(widths(breakdownGrid(p)).mid(2), (QList<int>{50, 15}));
    QCOMPARE(titles(totalsGrid(p)),
             (QStringList{QStringLiteral("时间"), QStringLiteral("方向"), QStringLiteral("收支金额")}));
    QCOMPARE(totalsGrid(p)->columnWidth(0), 100);
}

void StatsTest::eachDirectionBreaksDownItsOwnRecords()
{
    ProgramUnderTest p;
    openPage(p, {{"2024-06-01", "支", "餐饮", "100"},
                 {"2024-06-02", "收", "工资", "5000"},
                 {"2024-06-03", "收", "奖金", "1000"}});
    clickTotalsLine(p, QStringLiteral("2024-06"), QStringLiteral("收"));
    // 5000 + 1000 = 6000; shares 1000/6000 = 16.7 shown as 17 and 5000/6000 = 83.3 shown as 83,
    // the smaller share first.
    QCOMPARE(chosenLine(p), line(QStringLiteral("2024-06"), QStringLiteral("收"), QStringLiteral("6000")));
    QCOMPARE(shownRows(breakdownGrid(p)), (Rows{{"奖金", "1000", "17", "%"}, {"工资", "5000", "83", "%"}}));

    // Expense lines of the totals are red; the breakdown never is, not even of expenses.
    const QColor red = ui::fromBgr(255);
    const Rows totals = shownRows(totalsGrid(p));
    // Each of the three columns of a totals row is red exactly when that row's direction is 支.
    for (int row = 0; row < totals.size(); ++row)
        for (int column = 0; column < 3; ++column)
            QCOMPARE(totalsGrid(p)->drawnCell(row, column).foreground == red,
                     totals[row][1] == QStringLiteral("支"));
    clickTotalsLine(p, QStringLiteral("2024-06"), QStringLiteral("支"));
    // The one 100 expense is 100 % of its own total.
    QCOMPARE(shownRows(breakdownGrid(p)), (Rows{{"餐饮", "100", "100", "%"}}));
    for (int column = 0; column < 4; ++column) {
        const ui::DBGrid::Cell cell = breakdownGrid(p)->drawnCell(0, column);
        // The breakdown's only row is current, so it is drawn with the selection background yet
        // keeps the normal text colour.
        QCOMPARE(cell.foreground, breakdownGrid(p)->palette().color(QPalette::Text));
        QCOMPARE(cell.background, ui::selectionColor());
    }
}

void StatsTest::dayViewKeepsTheChosenLine()
{
    ProgramUnderTest p;
    openPage(p, {{"2024-06-02", "支", "餐饮", "10"},
                 {"2024-06-01", "支", "交通", "20"},
                 {"2024-05-01", "支", "其他", "5"}});
    // Opening lands in month view on the newest month: June with 10 + 20, May's 5 left out of the
    // breakdown.
    QCOMPARE(arrows(p), (QList<bool>{false, true, false}));
    const Rows monthBreakdown = shownRows(breakdownGrid(p));
    QCOMPARE(monthBreakdown, (Rows{{"餐饮", "10", "33", "%"}, {"交通", "20", "67", "%"}}));

    // Button18 switches to day view; day lines are listed newest first: 06-02, 06-01, 05-01.
    click(p, "Button18");
    QCOMPARE(shownRows(totalsGrid(p)),
             (Rows{{"2024-06-02", "支", "10"}, {"2024-06-01", "支", "20"}, {"2024-05-01", "支", "5"}}));
    QCOMPARE(totalsGrid(p)->columnWidth(0), 100);
    QCOMPARE(arrows(p), (QList<bool>{true, false, false}));
    // The chosen line still names the month 2024-06 with total 30, and the breakdown stays the
    // month's, until a day line is clicked.
    QCOMPARE(chosenLine(p), line(QStringLiteral("2024-06"), QStringLiteral("支"), QStringLiteral("30")));
    QCOMPARE(shownRows(breakdownGrid(p)), monthBreakdown);

    clickTotalsLine(p, QStringLiteral("2024-06-01"), QStringLiteral("支"));
    // A day line narrows the breakdown to that day's records only.
    QCOMPARE(chosenLine(p), line(QStringLiteral("2024-06-01"), QStringLiteral("支"), QStringLiteral("20")));
    QCOMPARE(shownRows(breakdownGrid(p)), (Rows{{"交通", "20", "100", "%"}}));
}

void StatsTest::keyboardMovementDoesNotRebuild()
{
    ProgramUnderTest p;
    openPage(p, {{"2024-06-02", "支", "餐饮", "10"}, {"2024-05-01", "支", "其他", "5"}});
    const QStringList chosen = chosenLine(p);
    const Rows breakdown = shownRows(breakdownGrid(p));
    totalsGrid(p)->setFocus();
    QTest::keyClick(totalsGrid(p), Qt::Key_Down);
    // Down moves the query's current row from 0 to 1, yet Return afterwards leaves the chosen line
    // and breakdown as they were.
    QCOMPARE(DataModule2->ADOQuery_tongji.currentRow(), 1);
    QTest::keyClick(totalsGrid(p), Qt::Key_Return);
    QCOMPARE(chosenLine(p), chosen);
    QCOMPARE(shownRows(breakdownGrid(p)), breakdown);
    // Report lines: Ctrl+Delete neither asks nor deletes.
    QTest::keyClick(totalsGrid(p), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(p.dialogs.boxes.isEmpty());
    // Both totals lines are still there.
    QCOMPARE(shownRows(totalsGrid(p)).size(), 2);
}

void StatsTest::yearLinesSelectTheWholeYear()
{
    ProgramUnderTest p;
    openPage(p, {{"2024-06-01", "支", "餐饮", "10"},
                 {"2024-01-31", "支", "餐饮", "20"},
                 {"2024-03-15", "支", "交通", "40"},
                 {"2023-12-31", "支", "餐饮", "40"}});
    // Button20 switches to year view.
    click(p, "Button20");
    QCOMPARE(arrows(p), (QList<bool>{false, false, true}));
    // 2024 sums 10 + 20 + 40 = 70; the record of 2023-12-31 stays in 2023.
    QCOMPARE(shownRows(totalsGrid(p)), (Rows{{"2024", "支", "70"}, {"2023", "支", "40"}}));
    clickTotalsLine(p, QStringLiteral("2024"), QStringLiteral("支"));
    QCOMPARE(chosenLine(p), line(QStringLiteral("2024"), QStringLiteral("支"), QStringLiteral("70")));
    // 餐饮 in 2024 is 10 + 20 = 30, taking January as well as June; 30/70 = 42.9 shown as 43 and
    // 40/70 = 57.1 shown as 57.
    QCOMPARE(shownRows(breakdownGrid(p)), (Rows{{"餐饮", "30", "43", "%"}, {"交通", "40", "57", "%"}}));
    clickTotalsLine(p, QStringLiteral("2023"), QStringLiteral("支"));
    QCOMPARE(shownRows(breakdownGrid(p)), (Rows{{"餐饮", "40", "100", "%"}}));
}

// Collects what a widget paints until it goes.
class PaintWatch : public QObject {
public:
    // Parented to the watched widget so it is deleted with it; as that widget's event filter it
    // sees every paint event.
    explicit PaintWatch(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Regions accumulate, so painted is the union of all repaints since installation.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // Returning false lets the widget paint as usual.
        return false;
    }
};

// A click on another year line repaints the two lines whose mark changed, not
// the whole totals grid; the breakdown shows the new year.
void StatsTest::choosingALineRepaintsOnlyWhatChanged()
{
    ProgramUnderTest p;
    Rows records;
    // Amounts of year − 2000 give each year a distinct total, e.g. 2021 → 21.
    for (int year = 2015; year <= 2024; ++year)
        records << QStringList{QStringLiteral("%1-03-01").arg(year), "支", "餐饮", QString::number(year - 2000)};
    openPage(p, records);
    click(p, "Button20");
    ui::DBGrid *totals = totalsGrid(p);
    totals->setFocus();
    // 2024 is chosen and pending paints flushed before the watchers exist, so only the repaint
    // caused by the next click is recorded.
    clickTotalsLine(p, QStringLiteral("2024"), QStringLiteral("支"));
    QApplication::processEvents();
    auto *grid = new PaintWatch(totals->viewport());
    auto *indicator = new PaintWatch(totals->verticalHeader()->viewport());

    clickTotalsLine(p, QStringLiteral("2021"), QStringLiteral("支"));
    QApplication::processEvents();
    QCOMPARE(chosenLine(p), line(QStringLiteral("2021"), QStringLiteral("支"), QStringLiteral("21")));
    QCOMPARE(shownRows(breakdownGrid(p)), (Rows{{"餐饮", "21", "100", "%"}}));
    // Year lines run newest first, so 2024 is row 0 and 2021 is row 3.
    QCOMPARE(totals->currentRow(), 3);
    // The union of the full-width bands of rows 0 and 3, the old and the new chosen line.
    const auto lines = [&](QWidget *viewport) {
        QRegion both;
        for (const int row : {0, 3})
            both += QRect(0, totals->rowViewportPosition(row), viewport->width(), totals->rowHeight(row));
        return both;
    };
    QVERIFY(!grid->painted.isEmpty());
    // Anything painted outside those two bands leaves the difference non-empty.
    QCOMPARE(grid->painted - lines(totals->viewport()), QRegion());
    // A point 2 px into row 3 proves the new line really was repainted, not merely that nothing
    // else was.
    QVERIFY(grid->painted.contains(QPoint(10, totals->rowViewportPosition(3) + 2)));
    // The row indicator in the vertical header is held to the same two rows.
    QCOMPARE(indicator->painted - lines(totals->verticalHeader()->viewport()), QRegion());
    QVERIFY(indicator->painted.contains(QPoint(2, totals->rowViewportPosition(3) + 2)));
}

void StatsTest::comingBackShowsTheNewestMonth()
{
    ProgramUnderTest p;
    openPage(p, {{"2024-06-02", "支", "餐饮", "10"}, {"2024-05-01", "支", "其他", "5"}});
    // The page is left in day view on an older day before a newer record is added on another tab.
    click(p, "Button18");
    clickTotalsLine(p, QStringLiteral("2024-05-01"), QStringLiteral("支"));
    showTab(p, "TabSheet1");
    addRecord(QStringLiteral("2024-07-01"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("8"));
    showTab(p, "TabSheet3");
    // Back on the page the view is month again and the newest month, July, is chosen rather than
    // the earlier day.
    QCOMPARE(arrows(p), (QList<bool>{false, true, false}));
    QCOMPARE(shownRows(totalsGrid(p)).value(0), (QStringList{"2024-07", "支", "8"}));
    QCOMPARE(chosenLine(p), line(QStringLiteral("2024-07"), QStringLiteral("支"), QStringLiteral("8")));
    QCOMPARE(shownRows(breakdownGrid(p)), (Rows{{"交通", "8", "100", "%"}}));
    QVERIFY(p.dialogs.boxes.isEmpty());
}

// The widest amount the ledger holds, in the totals, the breakdown and the
// detail window, with more totals lines than the grid shows at once.
void StatsTest::widestAmountsShowWhole()
{
    // One string is checked in three grids; cutOff returns a description whenever it does not fit.
    const QString widest = QStringLiteral("-922337203685477.5807");
    Rows records{{"2024-06-30", "收", "工资", widest}};
    // 29 expense lines for days 01–29 plus the income on the 30th give 30 day lines, so the
    // vertical scroll bar appears and narrows the viewport.
    for (int day = 1; day < 30; ++day)
        records << QStringList{QStringLiteral("2024-06-%1").arg(day, 2, 10, QLatin1Char('0')), "支", "餐饮", "1"};
    ProgramUnderTest p;
    openPage(p, records);
    click(p, "Button18");
    clickTotalsLine(p, QStringLiteral("2024-06-30"), QStringLiteral("收"));

    // cutOff's right-edge check then measures against the viewport narrowed by this scroll bar.
    QVERIFY(totalsGrid(p)->verticalScrollBar()->isVisible());
    QCOMPARE(totalsGrid(p)->columnWidth(0), 100);
    QCOMPARE(cutOff(totalsGrid(p), 2, widest), QString());
    QCOMPARE(cutOff(breakdownGrid(p), 1, widest), QString());
    QString detail = QStringLiteral("not opened");
    // The lambda measures column 3 of the detail window's grid and closes the window; if it has
    // not run by the final compare, detail keeps "not opened" and the test fails.
    QTimer::singleShot(0, [&] {
        detail = cutOff(Form3->findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), 3, widest);
        Form3->close();
    });
    // The click on the breakdown's first cell is expected to open Form3, during which the queued
    // timer runs.
    clickCell(breakdownGrid(p), 0, 0);
    QCOMPARE(detail, QString());
}

QLV_GUI_TEST_MAIN(StatsTest)
#include "stats_test.moc"
