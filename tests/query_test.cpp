// The query page: listing, searching, deleting and the row colours.
#include "reviewpages.h"
#include "Unit3.h"

#include "connection.h"
#include "error.h"
#include "look.h"
#include "settings.h"

#include <QApplication>
#include <QLabel>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>
#include <thread>

using testing::ProgramUnderTest;
using namespace review;

namespace {

// One record as passed to addRecord. remark is a QVariant, so a null remark can be stored apart
// from an empty one.
struct Record {
    const char *date, *direction, *category, *amount;
    QVariant remark;
};

// Listed newest first: a_b, 午饭 食堂 (same day, entered earlier), 五月工资, ...
const QList<Record> kLedger = {
    {"2024-05-03", "支", "餐饮", "12.5", QStringLiteral("午饭 食堂")},
    {"2024-05-01", "收", "工资", "8000", QStringLiteral("五月工资")},
    {"2024-04-20", "支", "交通", "3", QStringLiteral("地铁 100%准点")},
    {"2024-05-03", "支", "餐饮", "30", QStringLiteral("a_b")},
    {"2024-03-01", "支", "其他", "7", QStringLiteral("axb")},
    {"2024-02-01", "收", "奖金", "500", QStringLiteral("O'Brien's gift")},
    {"2024-01-01", "支", "其他", "1", QVariant()},
    {"2023-12-31", "支", "其他", "2", QStringLiteral("")},
};
// Remarks in grid order: newest date first and, within one date, the later-entered record first.
// a_b is entered after 午饭 食堂 on the same day, so it leads. The last two are the null remark, shown
// as a null QString, and the empty one.
const QStringList kNewestFirst = {
    QStringLiteral("a_b"),   QStringLiteral("午饭 食堂"),      QStringLiteral("五月工资"),
    QStringLiteral("地铁 100%准点"), QStringLiteral("axb"), QStringLiteral("O'Brien's gift"),
    QString(),               QStringLiteral(""),
};
// Message texts compared with the texts the scripted dialogs record.
const QString kNoKeyword = QStringLiteral("对不起，请输入查询关键词。");
const QString kConfirm = QStringLiteral("确认删除本条收支记录吗？删除后不可恢复！");
const QString kDeleted = QStringLiteral("你已成功删除该条信息!");
const QString kCannotDelete = QStringLiteral("不能删除本条记录，请重试！");

// Enters kLedger in list order. That order decides which record comes first when two share a date.
void addLedger()
{
    for (const Record &r : kLedger)
        addRecord(QString::fromUtf8(r.date), QString::fromUtf8(r.direction),
                  QString::fromUtf8(r.category), QString::fromLatin1(r.amount), r.remark);
}

ui::DBGrid *grid(const ProgramUnderTest &p) { return control<ui::DBGrid>(p, "DBGrid1"); }
QLineEdit *searchBox(const ProgramUnderTest &p) { return control<QLineEdit>(p, "Edit7"); }
// The remark is column 4 of the shown rows.
QStringList remarks(const ProgramUnderTest &p) { return shownColumn(grid(p), 4); }

// Counts the record ids in the file itself, not through the program's query.
int recordsInLedger(const ProgramUnderTest &p)
{
    return testing::rows(p.folder.ledgerPath(), QStringLiteral("select 编号 from shouzhi")).size();
}

// A long list: several records a day over many days, some days skipped.
constexpr int kLongList = 3000;

// All 3000 records go in one transaction. The day offset (i*7) % 1300 repeats every 1300 values of
// i, so offsets below 2800 % 1300 = 400 get three records and the rest get two. Every third record
// (i % 3 == 0) is income, amounts run from 1 to 50, and remarks are "第i笔", with "整" added when i %
// 5 == 0: 600 records.
void addLongList()
{
    store::Connection::Transaction many(DataModule2->ADOConnection1);
    for (int i = 0; i < kLongList; ++i)
        addRecord(QDate(2020, 1, 1).addDays((i * 7) % 1300).toString(Qt::ISODate),
                  i % 3 ? QStringLiteral("支") : QStringLiteral("收"), QStringLiteral("餐饮"),
                  QString::number(i % 50 + 1), QStringLiteral("第%1笔%2").arg(i).arg(i % 5 ? "" : "整"));
    many.commit();
}

// The rows the plain statement gives at that place, as the query page shows them.
QList<QStringList> plainRows(const ProgramUnderTest &p, const QString &statement, int offset, int count,
                             const QVariantMap &params = {})
{
    return testing::rows(p.folder.ledgerPath(),
                         QStringLiteral("select 日期,方向,项目,金额,备注 from (%1) limit %2 offset %3")
                             .arg(statement).arg(count).arg(offset),
                         params);
}

// Logged in, the long list entered, the query page in front.
void openLongList(ProgramUnderTest &p)
{
    p.login();
    addLongList();
    showTab(p, "TabSheet2");
}

// The rows in view, from the top one on.
QList<QStringList> rowsInView(ui::DBGrid *g, int &top)
{
    top = g->resultRowAt(0);
    const int bottom = g->resultRowAt(g->viewport()->height() - 1);
    const int last = bottom < 0 ? g->rowCount() - 1 : bottom;
    QList<QStringList> rows;
    for (int row = top; row <= last; ++row) {
        QStringList texts;
        for (int column = 0; column < g->model()->columnCount(); ++column)
            texts << g->cellText(row, column);
        rows << texts;
    }
    return rows;
}

// The view shows the plain statement's rows of its place, and the current row is the query's.
void checkView(const ProgramUnderTest &p, const QString &statement, const QVariantMap &params = {})
{
    ui::DBGrid *g = grid(p);
    int top = 0;
    const QList<QStringList> shown = rowsInView(g, top);
    QVERIFY(shown.size() > 5);
    QCOMPARE(shown, plainRows(p, statement, top, int(shown.size()), params));
    QCOMPARE(g->currentRow(), DataModule2->ADOQuery_chaxun.currentRow());
}

// Whatever the view still has to lay out or paint is done, as before the
// first repaint the user sees.
void settle(ui::DBGrid *g)
{
    QApplication::processEvents();
    g->grab();
    g->verticalHeader()->grab();
}

// The grid shows the plain statement's rows from top on, with the current row
// among them and the indicator painted beside it alone.
void checkPainted(ui::DBGrid *g, const ProgramUnderTest &p, const QString &statement, int top, int current,
                  const QVariantMap &params = {})
{
    settle(g);
    int shownTop = -1;
    const QList<QStringList> shown = rowsInView(g, shownTop);
    QCOMPARE(shownTop, top);
    QCOMPARE(shown, plainRows(p, statement, top, int(shown.size()), params));
    QCOMPARE(g->currentRow(), current);
    QHeaderView *header = g->verticalHeader();
    int marked = -1;
    for (int section = 0; section < g->model()->rowCount(); ++section)
        if (g->model()->headerData(section, Qt::Vertical).toString() == QStringLiteral("▶")) {
            QCOMPARE(marked, -1);
            marked = section;
        }
    QVERIFY(marked >= 0);
    const int y = header->sectionViewportPosition(marked);
    QVERIFY(y >= 0 && y + header->sectionSize(marked) <= g->viewport()->height());
    QCOMPARE(g->resultRowAt(y + 1), current);
}

// The grid is focused first, as a user would have it before pressing Ctrl+End.
void ctrlEnd(ui::DBGrid *g)
{
    g->setFocus();
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
}

// Drags the vertical bar's handle to the bar's last pixel.
void dragBarToTheEnd(ui::DBGrid *g)
{
    QScrollBar *bar = g->verticalScrollBar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
    for (int y = handle.center().y(); y < bar->height(); y += 25)
        QTest::mouseMove(bar, QPoint(handle.center().x(), y));
    QTest::mouseMove(bar, QPoint(handle.center().x(), bar->height() - 1));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handle.center().x(), bar->height() - 1));
}

// Searches the long list for keyword by Enter, as a user does.
void searchByEnter(ProgramUnderTest &p, const QString &keyword)
{
    searchBox(p)->setText(keyword);
    QTest::keyClick(searchBox(p), Qt::Key_Return);
}

// The named parameter the remark search binds, passed to plainRows and checkPainted.
QVariantMap keywordParam(const QString &keyword) { return {{QStringLiteral("keyword"), keyword}}; }

// Lets the held thread read the first rows and waits until the grid has them.
void letFirstRowsIn(testing::HeldReads &held, ui::DBGrid *g)
{
    QTRY_COMPARE(held.timesHeld(), 1);
    held.letThrough();
    QTRY_VERIFY(!g->queryModel()->showsBlankRow());
}

// Searches by Enter and lets the first rows in; the thread then waits before the count.
void searchUpToTheCount(testing::HeldReads &held, ProgramUnderTest &p, const QString &keyword)
{
    searchByEnter(p, keyword);
    letFirstRowsIn(held, grid(p));
    QTRY_COMPARE(held.timesHeld(), 2);
}

// Whether a program other than this one can write the ledger this moment.
bool otherProgramCanWrite(const ProgramUnderTest &p)
{
    store::Connection other(QStringLiteral("other"));
    other.open(p.folder.ledgerPath(), store::databasePassword());
    other.setBusyTimeout(0);
    try {
        other.executeScript(QStringLiteral("begin exclusive; rollback;"));
        return true;
    } catch (const store::Error &) {
        return false;
    }
}

// Logged in, the records entered, the query page in front.
void openPage(ProgramUnderTest &p, bool withRecords = true)
{
    p.login();
    if (withRecords)
        addLedger();
    showTab(p, "TabSheet2");
}

} // namespace

class QueryTest : public QObject {
    Q_OBJECT
private slots:
    void listsEveryRecordNewestFirst();
    void countsEveryRowAtOnce();
    void search_data();
    void search();
    void enterSearches_data();
    void enterSearches();
    void emptyBoxIsRefused();
    void deleteAfterYes();
    void noToTheConfirmationDeletesNothing();
    void deleteOnAnEmptyList_data();
    void deleteOnAnEmptyList();
    void ctrlDeleteDeletesWithoutAsking();
    void comingBackAfterASearchListsAll();
    void rowColours();
    void keysMoveOverTheWholeList_data();
    void keysMoveOverTheWholeList();
    void scrollBarJumpShowsThatPlace();
    void gridHoldsOnlyTheRowsInView();
    void deleteInALongListKeepsTheNeighbour_data();
    void deleteInALongListKeepsTheNeighbour();
    void searchThenCtrlEndShowsTheOldestMatch();
    void ctrlEndPaintsTheEndAfterAnySequence();
    void barDraggedToTheEndShowsTheLastRows();
    void anotherProgramWritesWhileAnyPageShows();
    void recordDeletedByAnotherProgramFails();
    void searchShowsItsFirstRowsBeforeTheCount();
    void secondSearchCancelsTheFirst();
    void ctrlEndDuringACountLandsOnTheLastMatch();
    void searchMatchingNothingLeavesTheWindowFree();
    void pageChangeStopsASearch();
    void searchThatCannotReadShowsTheError();
};

void QueryTest::listsEveryRecordNewestFirst()
{
    ProgramUnderTest p;
    openPage(p);
    ui::DBGrid *g = grid(p);
    QCOMPARE(titles(g), (QStringList{QStringLiteral("日期"), QStringLiteral("方向"), QStringLiteral("项目"),
                                     QStringLiteral("金额"), QStringLiteral("备注")}));
    // Expected column widths in pixels, in column order.
    QCOMPARE(widths(g), (QList<int>{77, 42, 86, 110, 398}));
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(remarks(p), kNewestFirst);
    QCOMPARE(shownRows(g).at(2), (QStringList{QStringLiteral("2024-05-01"), QStringLiteral("收"),
                                              QStringLiteral("工资"), QStringLiteral("8000"),
                                              QStringLiteral("五月工资")}));
    // The query starts on row 0, the newest record.
    QCOMPARE(DataModule2->ADOQuery_chaxun.currentRow(), 0);

    // "所有收支" lists everything again after a search.
    searchBox(p)->setText(QStringLiteral("工资"));
    QTest::mouseClick(control(p, "Button14"), Qt::LeftButton);
    QCOMPARE(remarks(p), QStringList{QStringLiteral("五月工资")});
    QTest::mouseClick(control(p, "Button26"), Qt::LeftButton);
    QCOMPARE(remarks(p), kNewestFirst);
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void QueryTest::countsEveryRowAtOnce()
{
    ProgramUnderTest p;
    p.login();
    {
        store::Connection::Transaction many(DataModule2->ADOConnection1);
        // 2000 records spread over 900 days, added in one transaction.
        for (int i = 0; i < 2000; ++i)
            addRecord(QDate(2020, 1, 1).addDays(i % 900).toString(Qt::ISODate), QStringLiteral("支"),
                      QStringLiteral("餐饮"), QStringLiteral("1"));
        many.commit();
    }
    showTab(p, "TabSheet2");
    // Every row counts from the start; the scroll bar spans them all.
    QCOMPARE(grid(p)->rowCount(), 2000);
    QCOMPARE(DataModule2->ADOQuery_chaxun.recordCount(), 2000);
    // A maximum above 1900 means the range covers nearly all 2000 rows less one page.
    QVERIFY(grid(p)->verticalScrollBar()->maximum() > 1900);
}

void QueryTest::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("a word") << QStringLiteral("午饭") << QStringList{QStringLiteral("午饭 食堂")};
    // Blanks and a tab around the keyword are ignored.
    QTest::newRow("blanks and a tab around it")
        << QStringLiteral("  午饭\t ") << QStringList{QStringLiteral("午饭 食堂")};
    // A box of blanks alone is searched, not refused. It matches every non-null remark, the empty
    // one included, but not the null one.
    QTest::newRow("only blanks: every record with a remark")
        << QStringLiteral("   ") << kNewestFirst.mid(0, 6) + QStringList{QStringLiteral("")};
    // _ and % in the keyword act as LIKE wildcards, so a_b also finds axb.
    QTest::newRow("_ matches one character")
        << QStringLiteral("a_b") << QStringList{QStringLiteral("a_b"), QStringLiteral("axb")};
    QTest::newRow("% matches any run")
        << QStringLiteral("地铁%准点") << QStringList{QStringLiteral("地铁 100%准点")};
    // A single quote in the keyword neither breaks the statement nor needs escaping by the user.
    QTest::newRow("a quote") << QStringLiteral("O'Brien") << QStringList{QStringLiteral("O'Brien's gift")};
    QTest::newRow("nothing found") << QStringLiteral("没有") << QStringList{};
}

void QueryTest::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    ProgramUnderTest p;
    openPage(p);
    searchBox(p)->setText(typed);
    QTest::mouseClick(control(p, "Button14"), Qt::LeftButton);
    QCOMPARE(remarks(p), found);
    // The box keeps the text exactly as typed, blanks included.
    QCOMPARE(searchBox(p)->text(), typed);
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void QueryTest::enterSearches_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Every Enter variant searches, whatever Shift or Ctrl is held.
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
}

void QueryTest::enterSearches()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ProgramUnderTest p;
    openPage(p);
    searchBox(p)->setText(QStringLiteral("工资"));
    QTest::keyClick(searchBox(p), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(remarks(p), QStringList{QStringLiteral("五月工资")});
    // Other keys only type.
    QTest::keyClick(searchBox(p), Qt::Key_Backspace);
    QCOMPARE(remarks(p), QStringList{QStringLiteral("五月工资")});
}

void QueryTest::emptyBoxIsRefused()
{
    ProgramUnderTest p;
    openPage(p);
    // One search, then an emptied box. Enter and Button14 each give the refusal notice, two in
    // all.
    searchBox(p)->setText(QStringLiteral("工资"));
    QTest::keyClick(searchBox(p), Qt::Key_Return);
    searchBox(p)->clear();
    QTest::keyClick(searchBox(p), Qt::Key_Return);
    QTest::mouseClick(control(p, "Button14"), Qt::LeftButton);
    QCOMPARE(p.dialogs.texts(), (QStringList{kNoKeyword, kNoKeyword}));
    QCOMPARE(p.dialogs.boxes.at(0).kind, ui::Box::Kind::Plain);
    QCOMPARE(remarks(p), QStringList{QStringLiteral("五月工资")}); // the list is unchanged
}

void QueryTest::deleteAfterYes()
{
    ProgramUnderTest p;
    openPage(p);
    // clickCell takes a row and a column. Row 1 holds 午饭 食堂.
    clickCell(grid(p), 1, 3); // 午饭 食堂
    // Answers are consumed in order by the boxes that ask. Here Yes confirms the delete.
    p.dialogs.answers = {QMessageBox::Yes};
    QTest::mouseClick(control(p, "Button15"), Qt::LeftButton);

    QCOMPARE(p.dialogs.texts(), (QStringList{kConfirm, kDeleted}));
    const ui::Box &confirm = p.dialogs.boxes.at(0);
    QCOMPARE(confirm.kind, ui::Box::Kind::System);
    QCOMPARE(confirm.caption, QStringLiteral("警告"));
    QCOMPARE(confirm.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(confirm.icon, QMessageBox::Warning);
    QCOMPARE(p.dialogs.boxes.at(1).kind, ui::Box::Kind::Plain);

    QCOMPARE(recordsInLedger(p), kLedger.size() - 1);
    QVERIFY(testing::rows(p.folder.ledgerPath(), QStringLiteral("select 1 from shouzhi where 备注='午饭 食堂'"))
                .isEmpty());
    QStringList left = kNewestFirst;
    left.removeAt(1);
    QCOMPARE(remarks(p), left);
    // After row 1 goes, the current record is the one that moved up into row 1.
    QCOMPARE(DataModule2->ADOQuery_chaxun.fieldText(QStringLiteral("备注")), QStringLiteral("五月工资"));
}

void QueryTest::noToTheConfirmationDeletesNothing()
{
    ProgramUnderTest p;
    openPage(p);
    p.dialogs.answers = {QMessageBox::No};
    QTest::mouseClick(control(p, "Button15"), Qt::LeftButton);
    QCOMPARE(p.dialogs.texts(), QStringList{kConfirm});
    QCOMPARE(recordsInLedger(p), kLedger.size());
    QCOMPARE(remarks(p), kNewestFirst);
}

void QueryTest::deleteOnAnEmptyList_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Retry") << int(QMessageBox::Retry);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
}

void QueryTest::deleteOnAnEmptyList()
{
    QFETCH(int, answer);
    ProgramUnderTest p;
    openPage(p, false);
    // An empty result shows a single blank line, which counts as one grid row.
    QCOMPARE(grid(p)->rowCount(), 1); // the blank line
    p.dialogs.answers = {QMessageBox::Yes, QMessageBox::StandardButton(answer)};
    QTest::mouseClick(control(p, "Button15"), Qt::LeftButton);

    // Yes confirms, then the failure box asks Retry or Cancel. Exactly two texts means neither
    // answer leads to a further box.
    QCOMPARE(p.dialogs.texts(), (QStringList{kConfirm, kCannotDelete}));
    const ui::Box &failed = p.dialogs.boxes.at(1);
    QCOMPARE(failed.kind, ui::Box::Kind::System);
    QCOMPARE(failed.caption, QStringLiteral("警告"));
    QCOMPARE(failed.buttons, QMessageBox::Retry | QMessageBox::Cancel);
    QCOMPARE(failed.icon, QMessageBox::NoIcon);
    QCOMPARE(grid(p)->rowCount(), 1);
}

void QueryTest::ctrlDeleteDeletesWithoutAsking()
{
    ProgramUnderTest p;
    openPage(p);
    // Row 2 holds 五月工资. Ctrl+Delete removes it with no box, and the current record becomes the
    // next one, 地铁 100%准点.
    clickCell(grid(p), 2, 0); // 五月工资
    QTest::keyClick(grid(p), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(p.dialogs.boxes.isEmpty());
    QCOMPARE(recordsInLedger(p), kLedger.size() - 1);
    QVERIFY(!remarks(p).contains(QStringLiteral("五月工资")));
    QCOMPARE(DataModule2->ADOQuery_chaxun.fieldText(QStringLiteral("备注")), QStringLiteral("地铁 100%准点"));
    // Delete alone deletes nothing.
    QTest::keyClick(grid(p), Qt::Key_Delete);
    QCOMPARE(recordsInLedger(p), kLedger.size() - 1);
}

void QueryTest::comingBackAfterASearchListsAll()
{
    ProgramUnderTest p;
    openPage(p);
    searchBox(p)->setText(QStringLiteral("工资"));
    QTest::mouseClick(control(p, "Button14"), Qt::LeftButton);
    QCOMPARE(remarks(p).size(), 1);
    // A record is added on the entry page between the search and the return.
    showTab(p, "TabSheet1");
    addRecord(QStringLiteral("2024-06-01"), QStringLiteral("收"), QStringLiteral("奖金"), QStringLiteral("9"),
              QStringLiteral("新的"));
    showTab(p, "TabSheet2");
    // Coming back lists all records, with the new 2024-06-01 record first, while the box still
    // shows the old keyword.
    QCOMPARE(remarks(p), QStringList{QStringLiteral("新的")} + kNewestFirst);
    QCOMPARE(searchBox(p)->text(), QStringLiteral("工资"));
}

void QueryTest::rowColours()
{
    ProgramUnderTest p;
    openPage(p);
    ui::DBGrid *g = grid(p);
    const QColor base = g->palette().color(QPalette::Base);
    const QColor text = g->palette().color(QPalette::Text);
    // Colour built from a blue-green-red value. Expense rows (支) draw their text in it, income
    // rows in the palette's text colour.
    const QColor red = ui::fromBgr(255);
    auto rowColours = [&](int row) {
        QList<QPair<QColor, QColor>> cells;
        for (int column = 0; column < 5; ++column) {
            const ui::DBGrid::Cell cell = g->drawnCell(row, column);
            cells << qMakePair(cell.background, cell.foreground);
        }
        return cells;
    };
    // A row's expected colours: the same background and foreground pair in all five columns.
    auto same = [](QColor background, QColor foreground) {
        return QList<QPair<QColor, QColor>>(5, qMakePair(background, foreground));
    };

    // Row 0 (a_b, 支) is current; row 1 (支) and row 2 (收) are not.
    g->setFocus();
    // Focus is awaited because the selection colour is checked with the grid focused first.
    QTRY_VERIFY(g->hasFocus());
    QCOMPARE(rowColours(0), same(ui::selectionColor(), red));
    QCOMPARE(rowColours(1), same(base, red));
    QCOMPARE(rowColours(2), same(base, text));

    clickCell(g, 2, 1);
    QCOMPARE(rowColours(2), same(ui::selectionColor(), text));
    QCOMPARE(rowColours(0), same(base, red));

    // The current row keeps the selection colour while another control has the focus.
    searchBox(p)->setFocus();
    QTRY_VERIFY(searchBox(p)->hasFocus());
    QCOMPARE(rowColours(2), same(ui::selectionColor(), text));
}

void QueryTest::keysMoveOverTheWholeList_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("current");
    // Modifier and key are packed into one int here. The test splits them again with
    // KeyboardModifierMask.
    const int ctrlEnd = Qt::CTRL | Qt::Key_End, ctrlHome = Qt::CTRL | Qt::Key_Home;
    QTest::newRow("Ctrl+End") << QList<int>{ctrlEnd} << kLongList - 1;
    QTest::newRow("Ctrl+End, Ctrl+Home") << QList<int>{ctrlEnd, ctrlHome} << 0;
    // From the second-last row, two Page Downs stop at the last row.
    QTest::newRow("Page Down past the end") << QList<int>{ctrlEnd, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageDown}
                                            << kLongList - 1;
    QTest::newRow("arrow up at the top") << QList<int>{Qt::Key_Up, Qt::Key_Up} << 0;
    QTest::newRow("arrows down") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 3;
    QTest::newRow("Ctrl+End, arrow up") << QList<int>{ctrlEnd, Qt::Key_Up} << kLongList - 2;
}

void QueryTest::keysMoveOverTheWholeList()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, current);
    ProgramUnderTest p;
    openLongList(p);
    ui::DBGrid *g = grid(p);
    g->setFocus();
    for (const int key : keys)
        QTest::keyClick(g, Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    // The query's current row and its remark match the SQL row at that index.
    QCOMPARE(DataModule2->ADOQuery_chaxun.currentRow(), current);
    QCOMPARE(DataModule2->ADOQuery_chaxun.fieldText(QStringLiteral("备注")),
             plainRows(p, store::sql::kAllRecords, current, 1).front().value(4));
    checkView(p, store::sql::kAllRecords);
}

void QueryTest::scrollBarJumpShowsThatPlace()
{
    ProgramUnderTest p;
    openLongList(p);
    ui::DBGrid *g = grid(p);
    QScrollBar *bar = g->verticalScrollBar();
    // Halfway along the bar. Top lands within 30 rows of 1500, so the jump shows that region.
    bar->setValue(bar->maximum() / 2);
    int top = 0;
    rowsInView(g, top);
    QVERIFY(qAbs(top - kLongList / 2) < 30);
    checkView(p, store::sql::kAllRecords);
    // A click there makes that row the query's current row.
    clickCell(g, top + 2, 1);
    QCOMPARE(DataModule2->ADOQuery_chaxun.currentRow(), top + 2);
    QCOMPARE(DataModule2->ADOQuery_chaxun.fieldText(QStringLiteral("备注")),
             plainRows(p, store::sql::kAllRecords, top + 2, 1).front().value(4));
}

void QueryTest::gridHoldsOnlyTheRowsInView()
{
    ProgramUnderTest p;
    openLongList(p);
    ui::DBGrid *g = grid(p);
    QScrollBar *bar = g->verticalScrollBar();
    const int inView = bar->pageStep();
    QVERIFY(inView > 5);
    // One bar step per row, so the maximum is 3000 less one page. The model holds at most a page
    // plus two rows, not all 3000.
    QCOMPARE(bar->maximum(), kLongList - inView);
    QVERIFY(g->model()->rowCount() <= inView + 2);

    // The current row set from code is scrolled into view, marked by the indicator alone.
    DataModule2->ADOQuery_chaxun.setCurrentRow(2000);
    int top = 0;
    rowsInView(g, top);
    QVERIFY(top <= 2000 && 2000 < top + inView);
    for (int section = 0; section < g->model()->rowCount(); ++section)
        QCOMPARE(g->model()->headerData(section, Qt::Vertical).toString(),
                 top + section == 2000 ? QStringLiteral("▶") : QString());
    checkView(p, store::sql::kAllRecords);

    // The wheel scrolls by lines; the current row stays.
    const QPoint at = g->viewport()->rect().center();
    QWheelEvent wheel(at, g->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(g->viewport(), &wheel);
    int scrolled = 0;
    rowsInView(g, scrolled);
    // One notch scrolls by the application's wheelScrollLines rows. The current row stays 2000 and
    // is still drawn Selected.
    QCOMPARE(scrolled, top + QApplication::wheelScrollLines());
    QCOMPARE(DataModule2->ADOQuery_chaxun.currentRow(), 2000);
    QCOMPARE(g->drawnCell(2000, 1).state & ui::DBGrid::Selected, int(ui::DBGrid::Selected));
}

void QueryTest::deleteInALongListKeepsTheNeighbour_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("top") << 0;
    QTest::newRow("middle") << kLongList / 2;
    QTest::newRow("end") << kLongList - 1;
}

void QueryTest::deleteInALongListKeepsTheNeighbour()
{
    QFETCH(int, row);
    ProgramUnderTest p;
    openLongList(p);
    clickCell(grid(p), row, 1);
    // The expected neighbour is the next row, or the previous one when the last row is deleted.
    const QStringList neighbour = plainRows(p, store::sql::kAllRecords, row == kLongList - 1 ? row - 1 : row + 1, 1).front();
    p.dialogs.answers = {QMessageBox::Yes};
    QTest::mouseClick(control(p, "Button15"), Qt::LeftButton);
    QCOMPARE(p.dialogs.texts(), (QStringList{kConfirm, kDeleted}));

    QCOMPARE(recordsInLedger(p), kLongList - 1);
    QCOMPARE(grid(p)->rowCount(), kLongList - 1);
    QCOMPARE(DataModule2->ADOQuery_chaxun.recordCount(), kLongList - 1);
    // The current index becomes min(row, 2998). For rows 0 and 1500 the next record moves up into
    // the same index. For row 2999 the index drops to 2998, the previous record.
    const int current = std::min(row, kLongList - 2);
    QCOMPARE(DataModule2->ADOQuery_chaxun.currentRow(), current);
    QCOMPARE(grid(p)->currentRow(), current);
    QCOMPARE(DataModule2->ADOQuery_chaxun.fieldText(QStringLiteral("备注")), neighbour.value(4));
    checkView(p, store::sql::kAllRecords);
}

void QueryTest::searchThenCtrlEndShowsTheOldestMatch()
{
    ProgramUnderTest p;
    openLongList(p);
    searchBox(p)->setText(QStringLiteral("整"));
    QTest::mouseClick(control(p, "Button14"), Qt::LeftButton);
    const QVariantMap keyword = {{QStringLiteral("keyword"), QStringLiteral("整")}};
    // 3000 / 5 = 600 remarks contain 整.
    QCOMPARE(grid(p)->rowCount(), kLongList / 5);
    grid(p)->setFocus();
    QTest::keyClick(grid(p), Qt::Key_End, Qt::ControlModifier);
    const QList<QStringList> oldest = plainRows(p, store::sql::kSearchRemark, kLongList / 5 - 1, 1, keyword);
    QCOMPARE(DataModule2->ADOQuery_chaxun.fieldText(QStringLiteral("备注")), oldest.front().value(4));
    // The oldest match is checked independently, taking the first row by ascending date and id. It
    // equals the search list's last row, so the search lists matches newest first.
    QCOMPARE(oldest, testing::rows(p.folder.ledgerPath(), QStringLiteral(
        "select 日期,方向,项目,金额,备注 from shouzhi where 备注 like '%整' order by 日期, 编号 limit 1")));
    checkView(p, store::sql::kSearchRemark, keyword);
}

// Every step of a sequence of lists the shared query goes through paints its
// place at once, Ctrl+End the last rows with the indicator on the last.
void QueryTest::ctrlEndPaintsTheEndAfterAnySequence()
{
    ProgramUnderTest p;
    openLongList(p);
    ui::DBGrid *g = grid(p);
    const int inView = g->verticalScrollBar()->pageStep();
    const int last = kLongList - 1;
    // Ctrl+End puts the last row at the bottom: top = last - inView + 1.
    checkPainted(g, p, store::sql::kAllRecords, 0, 0);
    ctrlEnd(g);
    checkPainted(g, p, store::sql::kAllRecords, last - inView + 1, last);

    // The detail window shares the query: opened from the statistics page, Ctrl+End in it.
    showTab(p, "TabSheet3");
    // The detail statement's parameters match the period, category and direction labels set on
    // Form3 before it opens.
    const QVariantMap detail = {{QStringLiteral("category"), QStringLiteral("餐饮")},
                                {QStringLiteral("direction"), QStringLiteral("支")},
                                {QStringLiteral("period"), QStringLiteral("2021")}};
    control<QLabel>(Form3, "Label1")->setText(QStringLiteral("2021"));
    control<QLabel>(Form3, "Label2")->setText(QStringLiteral("餐饮"));
    control<QLabel>(Form3, "Label3")->setText(QStringLiteral("支"));
    int detailRows = 0;
    // The checks run inside Form3's modal loop once exec starts. The inner lambda contains any
    // QVERIFY return, so Form3->close still runs and exec returns either way.
    QTimer::singleShot(0, [&] {
        auto *d = control<ui::DBGrid>(Form3, "DBGrid1");
        detailRows = d->rowCount();
        const int detailInView = d->verticalScrollBar()->pageStep();
        [&] {
            QVERIFY(detailRows > detailInView);
            checkPainted(d, p, store::sql::kCategoryRecordsInPeriod, 0, 0, detail);
            ctrlEnd(d);
            checkPainted(d, p, store::sql::kCategoryRecordsInPeriod, detailRows - detailInView, detailRows - 1,
                         detail);
        }();
        Form3->close();
    });
    Form3->exec();
    QVERIFY(detailRows > 0);
    // A failure recorded inside the window ends the test here.
    if (QTest::currentTestFailed())
        return; // a check inside the window failed

    // Back on the query page: it lists everything anew, from the top.
    showTab(p, "TabSheet2");
    checkPainted(g, p, store::sql::kAllRecords, 0, 0);

    // A search by Enter, then Ctrl+End.
    const QVariantMap keyword = {{QStringLiteral("keyword"), QStringLiteral("整")}};
    searchBox(p)->setText(QStringLiteral("整"));
    QTest::keyClick(searchBox(p), Qt::Key_Return);
    checkPainted(g, p, store::sql::kSearchRemark, 0, 0, keyword);
    ctrlEnd(g);
    // Of the 600 matches, the last index is 599 and the top is 600 - inView.
    checkPainted(g, p, store::sql::kSearchRemark, kLongList / 5 - inView, kLongList / 5 - 1, keyword);

    // A search matching nothing: the blank line alone, and Ctrl+End keeps it.
    searchBox(p)->setText(QStringLiteral("无此词"));
    QTest::keyClick(searchBox(p), Qt::Key_Return);
    settle(g);
    QCOMPARE(g->rowCount(), 1);
    QVERIFY(g->queryModel()->showsBlankRow());
    QCOMPARE(g->resultRowAt(0), 0);
    ctrlEnd(g);
    settle(g);
    QCOMPARE(g->resultRowAt(0), 0);
    QCOMPARE(g->rowCount(), 1);

    // Every record again, a click, then Ctrl+End.
    QTest::mouseClick(control(p, "Button26"), Qt::LeftButton);
    checkPainted(g, p, store::sql::kAllRecords, 0, 0);
    clickCell(g, 3, 1);
    checkPainted(g, p, store::sql::kAllRecords, 0, 3);
    ctrlEnd(g);
    checkPainted(g, p, store::sql::kAllRecords, last - inView + 1, last);
    QTest::keyClick(g, Qt::Key_Up);
    // Up from the last row moves the current row to the second-last without scrolling.
    checkPainted(g, p, store::sql::kAllRecords, last - inView + 1, last - 1);
}

void QueryTest::barDraggedToTheEndShowsTheLastRows()
{
    ProgramUnderTest p;
    openLongList(p);
    ui::DBGrid *g = grid(p);
    const int inView = g->verticalScrollBar()->pageStep();
    // The current row is set to 2 before the drag, to show that dragging does not move it.
    clickCell(g, 2, 1);
    dragBarToTheEnd(g);
    settle(g);
    QCOMPARE(g->verticalScrollBar()->value(), g->verticalScrollBar()->maximum());
    int top = 0;
    const QList<QStringList> shown = rowsInView(g, top);
    QCOMPARE(top, kLongList - inView);
    QCOMPARE(shown, plainRows(p, store::sql::kAllRecords, top, int(shown.size())));
    // The last record is painted whole at the bottom.
    const int lastSection = g->model()->rowCount() - 1;
    // Maps the last model section to result row 2999.
    QCOMPARE(g->queryModel()->resultRow(lastSection), kLongList - 1);
    const int y = g->verticalHeader()->sectionViewportPosition(lastSection);
    QVERIFY(y >= 0 && y + g->verticalHeader()->sectionSize(lastSection) <= g->viewport()->height());
    QCOMPARE(g->resultRowAt(y + 1), kLongList - 1);
    // The current row stays where it was, out of view.
    QCOMPARE(DataModule2->ADOQuery_chaxun.currentRow(), 2);
}

// Between user actions Qelvo holds no read on the file, whatever page shows:
// another program's write goes through at once and the next list shows it.
void QueryTest::anotherProgramWritesWhileAnyPageShows()
{
    ProgramUnderTest p;
    p.login();
    {
        store::Connection::Transaction many(DataModule2->ADOConnection1);
        // 1000 records, three per day from 2021-01-01.
        for (int i = 0; i < 1000; ++i)
            addRecord(QDate(2021, 1, 1).addDays(i / 3).toString(Qt::ISODate), QStringLiteral("支"),
                      QStringLiteral("餐饮"), QStringLiteral("1"));
        many.commit();
    }
    store::Connection other(QStringLiteral("other"));
    other.open(p.folder.ledgerPath(), store::databasePassword());
    // Another connection with a 100 ms busy wait, so a lock held by the program would stall each
    // insert only briefly.
    other.executeScript(QStringLiteral("PRAGMA busy_timeout = 100"));
    // Every page named TabSheet followed by digits, at least ten. Each is shown in turn, and a
    // zero wait lets its showing work run before the other connection inserts a record whose
    // remark is the page's name.
    const auto pages = control(p, "PageControl1")->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^TabSheet\\d+$")));
    QVERIFY(pages.size() >= 10);
    int written = 0;
    for (QWidget *page : pages) {
        control<ui::PageControl>(p, "PageControl1")->setCurrentWidget(page);
        QTest::qWait(0);
        store::Query insert(other, QStringLiteral("other"));
        insert.executeWith(store::sql::kInsertRecord, {{QStringLiteral("date"), QStringLiteral("2030-01-01")},
                                                       {QStringLiteral("direction"), QStringLiteral("收")},
                                                       {QStringLiteral("category"), QStringLiteral("其他")},
                                                       {QStringLiteral("amount"), QStringLiteral("1")},
                                                       {QStringLiteral("remark"), page->objectName()}});
        ++written;
    }
    showTab(p, "TabSheet2");
    QCOMPARE(DataModule2->ADOQuery_chaxun.recordCount(), 1000 + written);
    // 2030-01-01 is the newest date, and the last insert is entered last, so the last page's name
    // leads the list.
    QCOMPARE(remarks(p).front(), pages.back()->objectName());
}

void QueryTest::recordDeletedByAnotherProgramFails()
{
    ProgramUnderTest p;
    openPage(p);
    clickCell(grid(p), 2, 3); // 五月工资
    // The record is deleted in the file behind the grid. The later delete then fails, and the
    // count stays one below the ledger size.
    testing::execute(p.folder.ledgerPath(), QStringLiteral("delete from shouzhi where 备注='五月工资'"));
    p.dialogs.answers = {QMessageBox::Yes, QMessageBox::Cancel};
    QTest::mouseClick(control(p, "Button15"), Qt::LeftButton);
    QCOMPARE(p.dialogs.texts(), (QStringList{kConfirm, kCannotDelete}));
    QCOMPARE(recordsInLedger(p), kLedger.size() - 1);
}

// A search of a large ledger reads its rows and its count off the window's
// thread (forced here on a small one): the first rows paint while the count
// runs, the bar spans what is known, and typing goes on meanwhile.
void QueryTest::searchShowsItsFirstRowsBeforeTheCount()
{
    // Created before the program, so its reads are held from the first search on.
    testing::HeldReads held;
    ProgramUnderTest p;
    openLongList(p);
    ui::DBGrid *g = grid(p);
    const int inView = g->verticalScrollBar()->pageStep();
    // 第 is in every remark, so all 3000 records match.
    searchByEnter(p, QStringLiteral("第"));
    QVERIFY(DataModule2->ADOQuery_chaxun.isReading());
    // The blank line shows while no row has been read.
    QVERIFY(g->queryModel()->showsBlankRow()); // nothing read yet

    letFirstRowsIn(held, g);
    QTRY_COMPARE(held.timesHeld(), 2); // now before the count
    QVERIFY(DataModule2->ADOQuery_chaxun.isReading());
    checkPainted(g, p, store::sql::kSearchRemark, 0, 0, keywordParam(QStringLiteral("第")));
    // Before the count, the bar spans only the rows already known, not all 3000.
    QCOMPARE(g->verticalScrollBar()->maximum(), 128 - inView);
    // Typing and moving the current row work while the count is still held.
    QTest::keyClicks(searchBox(p), QStringLiteral("12"));
    QCOMPARE(searchBox(p)->text(), QStringLiteral("第12"));
    QTest::keyClick(g, Qt::Key_Down);
    checkPainted(g, p, store::sql::kSearchRemark, 0, 1, keywordParam(QStringLiteral("第")));

    // Released, the count finishes: 3000 rows, a full bar, the current row still 1, and no lock
    // left on the file.
    held.letThrough();
    QTRY_VERIFY(!DataModule2->ADOQuery_chaxun.isReading());
    QCOMPARE(g->rowCount(), kLongList);
    QCOMPARE(g->verticalScrollBar()->maximum(), kLongList - inView);
    checkPainted(g, p, store::sql::kSearchRemark, 0, 1, keywordParam(QStringLiteral("第")));
    QVERIFY(otherProgramCanWrite(p));
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void QueryTest::secondSearchCancelsTheFirst()
{
    testing::HeldReads held;
    ProgramUnderTest p;
    openLongList(p);
    ui::DBGrid *g = grid(p);
    searchByEnter(p, QStringLiteral("整"));
    // The first search is held before its first rows when the second one starts.
    QTRY_COMPARE(held.timesHeld(), 1);
    // "第1" is in 第1笔, 第10笔 ... 第1999笔: 1 + 10 + 100 + 1000 records.
    searchByEnter(p, QStringLiteral("第1"));
    QTRY_COMPARE(held.timesHeld(), 2);
    // Two passes let the second search through its first rows and its count. Three holds in all:
    // one for the first search, two for the second.
    held.letThrough(2);
    QTRY_VERIFY(!DataModule2->ADOQuery_chaxun.isReading());
    QCOMPARE(g->rowCount(), 1111);
    checkPainted(g, p, store::sql::kSearchRemark, 0, 0, keywordParam(QStringLiteral("第1")));
    QCOMPARE(held.timesHeld(), 3); // the first search never came to its count
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void QueryTest::ctrlEndDuringACountLandsOnTheLastMatch()
{
    testing::HeldReads held;
    ProgramUnderTest p;
    openLongList(p);
    ui::DBGrid *g = grid(p);
    const int inView = g->verticalScrollBar()->pageStep();
    searchUpToTheCount(held, p, QStringLiteral("整"));
    // The count goes on a moment after the key, while the window waits for it.
    std::thread later([&held] {
        QThread::msleep(100);
        held.letThrough();
    });
    ctrlEnd(g);
    later.join();
    QVERIFY(!DataModule2->ADOQuery_chaxun.isReading());
    // No busy cursor is left once the wait ends.
    QVERIFY(!QApplication::overrideCursor());
    // The last of the 600 matches is index 599.
    const int last = kLongList / 5 - 1;
    checkPainted(g, p, store::sql::kSearchRemark, last - inView + 1, last, keywordParam(QStringLiteral("整")));
}

// The scan runs on its thread: the window paints, types and changes what it
// shows meanwhile, and the blank line stays when the scan ends.
void QueryTest::searchMatchingNothingLeavesTheWindowFree()
{
    testing::HeldReads held;
    ProgramUnderTest p;
    openLongList(p);
    ui::DBGrid *g = grid(p);
    searchByEnter(p, QStringLiteral("无此词"));
    // One hold, before the first rows. The blank line shows and typing still reaches the box.
    QTRY_COMPARE(held.timesHeld(), 1);
    settle(g);
    QVERIFY(g->queryModel()->showsBlankRow());
    QTest::keyClicks(searchBox(p), QStringLiteral("x"));
    QCOMPARE(searchBox(p)->text(), QStringLiteral("无此词x"));
    QVERIFY(DataModule2->ADOQuery_chaxun.isReading());

    held.letThrough();
    QTRY_VERIFY(!DataModule2->ADOQuery_chaxun.isReading());
    settle(g);
    QCOMPARE(g->rowCount(), 1);
    QVERIFY(g->queryModel()->showsBlankRow());
    QCOMPARE(held.timesHeld(), 1); // nothing found: nothing to count
    QVERIFY(otherProgramCanWrite(p));
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void QueryTest::pageChangeStopsASearch()
{
    testing::HeldReads held;
    ProgramUnderTest p;
    openLongList(p);
    searchUpToTheCount(held, p, QStringLiteral("整"));
    // Leaving the page stops the read at once and releases the file. On return the page lists all
    // 3000 from the top.
    showTab(p, "TabSheet1");
    QVERIFY(!DataModule2->ADOQuery_chaxun.isReading());
    QVERIFY(otherProgramCanWrite(p));
    showTab(p, "TabSheet2");
    checkPainted(grid(p), p, store::sql::kAllRecords, 0, 0);
    QCOMPARE(grid(p)->rowCount(), kLongList);
    QTest::qWait(50); // a cancelled read reports nothing
    QVERIFY(p.dialogs.boxes.isEmpty());
}

// The thread opens the ledger anew: a ledger gone from its folder meanwhile
// is an error shown by the default error display, and the window goes on.
void QueryTest::searchThatCannotReadShowsTheError()
{
    testing::HeldReads held;
    // Up to 100 passes granted in advance, so holds never stop this test's reads.
    held.letThrough(100);
    ProgramUnderTest p;
    openPage(p);
    // The ledger is renamed, so the thread's fresh open fails: one error box, and the blank line.
    QVERIFY(QFile::rename(p.folder.ledgerPath(), p.folder.ledgerPath() + QStringLiteral(".moved")));
    searchByEnter(p, QStringLiteral("工资"));
    QTRY_VERIFY(!DataModule2->ADOQuery_chaxun.isReading());
    QTRY_COMPARE(p.dialogs.boxes.size(), 1);
    QVERIFY(p.dialogs.texts().front().contains(QStringLiteral("无法打开账本文件")));
    QVERIFY(grid(p)->queryModel()->showsBlankRow());
    // Renamed back, the same search succeeds, and the box count stays at one.
    QVERIFY(QFile::rename(p.folder.ledgerPath() + QStringLiteral(".moved"), p.folder.ledgerPath()));
    searchByEnter(p, QStringLiteral("工资"));
    QTRY_COMPARE(remarks(p), QStringList{QStringLiteral("五月工资")});
    QCOMPARE(p.dialogs.boxes.size(), 1); // shown once, whatever shows the query
}

QLV_GUI_TEST_MAIN(QueryTest)
#include "query_test.moc"
