// The detail window: the records of one category in one period, opened
// modally from the category breakdown.
#include "reviewpages.h"
#include "Unit3.h"

#include "look.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <functional>

using testing::ProgramUnderTest;
using namespace review;

namespace {

using Rows = QList<QStringList>;

// Looks the grid up by name on Form3 at each call, so every read sees the grid as it is at that
// moment.
ui::DBGrid *detailGrid() { return control<ui::DBGrid>(Form3, "DBGrid1"); }

// What the window showed while it was open.
struct Seen {
    bool shown = false;
    bool modal = false;
    QString period, category, direction;
    Rows records;
    // Read after whileOpen has run but before lookInside closes the window, so it is false only
    // when whileOpen's own actions closed it.
    bool stillOpenAfterWhileOpen = false;
};

// Runs open (which shows the window modally) and looks at the window from
// inside its loop; whileOpen may act on it. The window is closed at the end
// whatever happened, so that a fault cannot hang the suite.
Seen lookInside(const std::function<void()> &open, const std::function<void()> &whileOpen = {})
{
    Seen seen;
    // A zero-delay single shot fires only once an event loop runs, and that loop is the modal one
    // that open starts. The lambda therefore looks at the window while it is up. seen is captured
    // by reference, so open must block until this lambda has closed the window.
    QTimer::singleShot(0, [&] {
        seen.shown = Form3->isVisible();
        seen.modal = QApplication::activeModalWidget() == Form3;
        seen.period = control<QLabel>(Form3, "Label1")->text();
        seen.category = control<QLabel>(Form3, "Label2")->text();
        seen.direction = control<QLabel>(Form3, "Label3")->text();
        // The rows are copied before whileOpen acts, so records shows the window as it first
        // appeared.
        seen.records = shownRows(detailGrid());
        if (whileOpen)
            whileOpen();
        seen.stillOpenAfterWhileOpen = Form3->isVisible();
        // Closing ends the modal loop, which lets open return at the next step.
        Form3->close();
    });
    open();
    return seen;
}

// The category breakdown grid on the statistics page of p.
ui::DBGrid *breakdownGrid(const ProgramUnderTest &p) { return control<ui::DBGrid>(p, "DBGrid3"); }

// Clicks column 0 of the given breakdown row, which opens the detail window through the program's
// own handler.
Seen clickBreakdownLine(const ProgramUnderTest &p, int row, const std::function<void()> &whileOpen = {})
{
    return lookInside([&] { clickCell(breakdownGrid(p), row, 0); }, whileOpen);
}

// The detail window opened directly with the labels as given.
Seen openWith(const QString &period, const QString &direction, const QString &category)
{
    // The labels are set in the order Label1 period, Label2 category, Label3 direction, which
    // matches what lookInside reads back. The parameters come in a different order (period,
    // direction, category).
    control<QLabel>(Form3, "Label1")->setText(period);
    control<QLabel>(Form3, "Label2")->setText(category);
    control<QLabel>(Form3, "Label3")->setText(direction);
    // Calls exec directly instead of going through the breakdown, so the window filters by
    // whatever the labels now hold.
    return lookInside([] { Form3->exec(); });
}

// Each row is date, direction, category, amount, remark. QList::value gives an empty string for a
// missing field, so shorter rows are accepted.
void openStatistics(ProgramUnderTest &p, const Rows &records)
{
    p.login();
    for (const QStringList &r : records)
        addRecord(r.value(0), r.value(1), r.value(2), r.value(3), r.value(4));
    showTab(p, "TabSheet3");
}

// Two 其他 records fall in 2024-06, one for each direction. The other 其他 expenses fall in 2024-01
// and 2023-12, so a filter by month, year or direction can be told apart. For example, year 2024
// with 支 and 其他 matches the 06-03 and 01-31 rows but not the 2023 row.
const Rows kLedger = {
    {"2024-06-03", "支", "其他", "10", "支出的其他"},
    {"2024-06-20", "收", "其他", "20", "收入的其他"},
    {"2024-06-05", "支", "餐饮", "5", "午饭"},
    {"2024-01-31", "支", "其他", "7", "一月"},
    {"2023-12-31", "支", "其他", "9", "去年"},
};

} // namespace

// Each _data slot supplies the rows for the slot of the same name that follows it.
class DetailTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheBreakdownLinesDirectionOnly();
    void labelsAsGiven_data();
    void labelsAsGiven();
    void periodIsTheBreakdownsWhereverTheTotalsLineMoved_data();
    void periodIsTheBreakdownsWhereverTheTotalsLineMoved();
    void onlyADataCellClosesIt();
    void anEmptyBreakdownListsNoRecord();
    void firstCentredThenWhereItStood();
};

// 其他 is a category under both directions: each line lists its own direction's records.
void DetailTest::listsTheBreakdownLinesDirectionOnly()
{
    ProgramUnderTest p;
    openStatistics(p, kLedger);
    clickTotalsLine(p, QStringLiteral("2024-06"), QStringLiteral("支"));
    // The 2024-06 expense breakdown lists 餐饮 first and 其他 second, so row 1 below is 其他.
    QCOMPARE(shownColumn(breakdownGrid(p), 0), (QStringList{QStringLiteral("餐饮"), QStringLiteral("其他")}));

    int recordsAfterCtrlDelete = 0;
    const Seen seen = clickBreakdownLine(p, 1, [&] {
        // Read-only: Ctrl+Delete neither asks nor deletes.
        QTest::keyClick(detailGrid(), Qt::Key_Delete, Qt::ControlModifier);
        // Counts the rows straight from the ledger file while the window is still open, so a
        // delete would show up before the window closes.
        recordsAfterCtrlDelete = testing::rows(p.folder.ledgerPath(), QStringLiteral("select 1 from shouzhi")).size();
    });
    // Still all five records: Ctrl+Delete removed nothing.
    QCOMPARE(recordsAfterCtrlDelete, kLedger.size());
    QVERIFY(p.dialogs.boxes.isEmpty());
    QVERIFY(seen.shown);
    QVERIFY(seen.modal);
    QCOMPARE(seen.period, QStringLiteral("2024-06"));
    QCOMPARE(seen.category, QStringLiteral("其他"));
    QCOMPARE(seen.direction, QStringLiteral("支"));
    // Only the June expense: the income 其他 of the same month and the 其他 records of other months
    // are all left out.
    QCOMPARE(seen.records, (Rows{{"2024-06-03", "支", "其他", "10", "支出的其他"}}));
    // lookInside closed the window before returning.
    QVERIFY(!Form3->isVisible());

    clickTotalsLine(p, QStringLiteral("2024-06"), QStringLiteral("收"));
    // The June income breakdown has only 其他, so it sits on row 0.
    const Seen income = clickBreakdownLine(p, 0);
    QCOMPARE(income.direction, QStringLiteral("收"));
    QCOMPARE(income.records, (Rows{{"2024-06-20", "收", "其他", "20", "收入的其他"}}));
    QCOMPARE(Form3->windowTitle(), QStringLiteral("收支明细账"));
    QCOMPARE(titles(detailGrid()), (QStringList{QStringLiteral("日期"), QStringLiteral("方向"), QStringLiteral("项目"),
                                                QStringLiteral("金额"), QStringLiteral("备注")}));
    // Only the first three column widths are pinned.
    QCOMPARE(widths(detailGrid()).mid(0, 3), (QList<int>{69, 41, 148}));

    // Single-cell selection and no red: only the current cell has the selection colour.
    const ui::DBGrid::Cell current = detailGrid()->drawnCell(0, 0);
    const ui::DBGrid::Cell beside = detailGrid()->drawnCell(0, 1);
    const ui::DBGrid::Cell expense = detailGrid()->drawnCell(1, 0);
    QCOMPARE(current.background, ui::selectionColor());
    QCOMPARE(beside.background, detailGrid()->palette().color(QPalette::Base));
    QCOMPARE(expense.foreground, detailGrid()->palette().color(QPalette::Text));
    QCOMPARE(detailGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Blanks around the category or direction still match, but a blank before the period matches
// nothing. A four-character period selects a whole year, and a full date selects a single day.
void DetailTest::labelsAsGiven_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("remarks");
    QTest::newRow("blanks around the category")
        << "2024-06" << "支" << " \t其他  " << QStringList{QStringLiteral("支出的其他")};
    QTest::newRow("blanks around the direction")
        << "2024-06" << " 收\t" << "其他" << QStringList{QStringLiteral("收入的其他")};
    QTest::newRow("a year") << "2024" << "支" << "其他"
                            << QStringList{QStringLiteral("支出的其他"), QStringLiteral("一月")};
    QTest::newRow("a day") << "2024-06-05" << "支" << "餐饮" << QStringList{QStringLiteral("午饭")};
    QTest::newRow("the period is not trimmed") << " 2024-06" << "支" << "其他" << QStringList{};
}

void DetailTest::labelsAsGiven()
{
    QFETCH(QString, period);
    QFETCH(QString, direction);
    QFETCH(QString, category);
    QFETCH(QStringList, remarks);
    ProgramUnderTest p;
    openStatistics(p, kLedger);
    const Seen seen = openWith(period, direction, category);
    QVERIFY(seen.shown);
    QStringList shown;
    for (const QStringList &record : seen.records)
        shown << record.value(4);
    QCOMPARE(shown, remarks);
}

void DetailTest::periodIsTheBreakdownsWhereverTheTotalsLineMoved_data()
{
    // Names the control that moves the current totals line: two buttons are clicked, and the
    // totals grid is moved with the Down key.
    QTest::addColumn<QString>("move");
    QTest::newRow("year view") << "Button20";
    QTest::newRow("day view") << "Button18";
    QTest::newRow("keyboard") << "DBGrid2";
}

// The breakdown shows the newest month's line; the current totals line is moved
// elsewhere without a click, and the window still lists that month's records.
void DetailTest::periodIsTheBreakdownsWhereverTheTotalsLineMoved()
{
    QFETCH(QString, move);
    ProgramUnderTest p;
    // June holds two records worth 10 and 3, January one worth 20, and 2023 one worth 40, so each
    // view has a line to move to that is not June.
    openStatistics(p, {{"2024-06-01", "支", "餐饮", "10", "六月"},
                       {"2024-06-15", "支", "餐饮", "3", "六月中"},
                       {"2024-01-31", "支", "餐饮", "20", "一月"},
                       {"2023-12-31", "支", "餐饮", "40", "去年"}});
    QWidget *mover = control(p, qPrintable(move));
    if (move == QStringLiteral("DBGrid2")) {
        mover->setFocus();
        QTest::keyClick(mover, Qt::Key_Down);
    } else {
        QTest::mouseClick(mover, Qt::LeftButton);
    }
    // Confirms that the move really left 2024-06; otherwise the check below would prove nothing.
    QVERIFY(DataModule2->ADOQuery_tongji.fieldText(QStringLiteral("时间")) != QStringLiteral("2024-06"));
    QCOMPARE(control<QLabel>(p, "Label9")->text(), QStringLiteral("2024-06")); // the breakdown stays
    const Seen seen = clickBreakdownLine(p, 0);
    QCOMPARE(seen.period, QStringLiteral("2024-06"));
    QCOMPARE(seen.direction, QStringLiteral("支"));
    // The newest record is listed first: 06-15 comes before 06-01.
    QCOMPARE(seen.records, (Rows{{"2024-06-15", "支", "餐饮", "3", "六月中"},
                                 {"2024-06-01", "支", "餐饮", "10", "六月"}}));
}

void DetailTest::onlyADataCellClosesIt()
{
    ProgramUnderTest p;
    openStatistics(p, kLedger);
    bool openAfterTitle = false, openAfterIndicator = false;
    const Seen seen = clickBreakdownLine(p, 0, [&] {
        QHeaderView *title = detailGrid()->horizontalHeader();
        // Clicks 5 px inside the second column title; the window must stay open.
        QTest::mouseClick(title->viewport(), Qt::LeftButton, {}, QPoint(title->sectionPosition(1) + 5, 5));
        openAfterTitle = Form3->isVisible();
        QHeaderView *indicator = detailGrid()->verticalHeader();
        // Clicks 3 px into the first row indicator; the window must stay open.
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, QPoint(5, indicator->sectionPosition(0) + 3));
        openAfterIndicator = Form3->isVisible();
        // A click on row 0, column 3, a data cell, is what closes it, as stillOpenAfterWhileOpen
        // shows.
        clickCell(detailGrid(), 0, 3);
    });
    QVERIFY(seen.shown);
    QVERIFY(openAfterTitle);
    QVERIFY(openAfterIndicator);
    QVERIFY(!seen.stillOpenAfterWhileOpen);
}

void DetailTest::anEmptyBreakdownListsNoRecord()
{
    ProgramUnderTest p;
    // With no records the breakdown holds one blank line, and the records added afterwards do not
    // replace it before the click.
    openStatistics(p, {});
    QCOMPARE(breakdownGrid(p)->rowCount(), 1); // the blank line
    addRecord(QStringLiteral("2024-06-01"), QStringLiteral("支"), QString(), QStringLiteral("5"),
              QStringLiteral("没有项目"));
    addRecord(QStringLiteral("2024-06-02"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("6"),
              QStringLiteral("有项目"));
    const Seen seen = clickBreakdownLine(p, 0);
    QVERIFY(seen.shown);
    QCOMPARE(seen.period, QString());
    QCOMPARE(seen.category, QString());
    QCOMPARE(seen.direction, QString());
    QVERIFY(seen.records.isEmpty()); // no record has an empty direction
    // No message box is shown for the empty labels.
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void DetailTest::firstCentredThenWhereItStood()
{
    ProgramUnderTest p;
    openStatistics(p, kLedger);
    // The window stays on top, has no maximise button and belongs to the main form.
    QVERIFY(Form3->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(Form3->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(Form3->parentWidget(), p.program.form1.get());

    QPoint first;
    QSize size;
    lookInside([&] { clickCell(breakdownGrid(p), 0, 0); }, [&] {
        first = Form3->frameGeometry().center();
        size = Form3->size();
    });
    QCOMPARE(size, QSize(661, 390));
    // The first opening is centred on the main form, within 2 px summed over both axes.
    QVERIFY((first - p.program.form1->frameGeometry().center()).manhattanLength() <= 2);

    // The position is taken after the first window has closed.
    const QPoint place = Form3->pos();
    // The main form moves by (40, 30), so re-centring would move the detail window as well.
    p.program.form1->move(p.program.form1->pos() + QPoint(40, 30));
    QPoint second;
    lookInside([&] { clickCell(breakdownGrid(p), 0, 0); }, [&] { second = Form3->pos(); });
    // The second opening comes back where the window stood and is not centred again.
    QCOMPARE(second, place);
}

QLV_GUI_TEST_MAIN(DetailTest)
#include "detail_test.moc"
