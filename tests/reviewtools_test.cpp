// The review tools: the breakdown chart, CSV export of the grids, and undo of
// deletions on the query page.
#include "reviewpages.h"

#include "bulk.h"
#include "chart.h"
#include "chartwindow.h"
#include "csv.h"
#include "savefile.h"
#include "settings.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QTimer>

using testing::ProgramUnderTest;
using namespace review;

namespace {

const QString kAllColumns = QStringLiteral("select 日期,方向,项目,金额,备注 from shouzhi order by 日期 desc, 编号 desc");
const QStringList kRecordTitles = {QStringLiteral("日期"), QStringLiteral("方向"), QStringLiteral("项目"),
                                   QStringLiteral("金额"), QStringLiteral("备注")};

ui::DBGrid *grid(const ProgramUnderTest &p, const char *name) { return control<ui::DBGrid>(p, name); }

// Opens the grid's context menu and triggers the item with that text; false
// when the menu lacks it or shows it disabled.
bool chooseFromMenu(ui::DBGrid *grid, const QString &item)
{
    bool chosen = false;
    // The timer fires only once an event loop runs. So chosen is already set when this function
    // returns only if the slot connected to the signal below runs a loop while its menu is up, as
    // a menu shown with exec does.
    QTimer::singleShot(0, grid, [&] {
        // Only a QMenu that is a child of the grid is found; with none, chosen stays false.
        auto *menu = grid->findChild<QMenu *>();
        if (!menu)
            return;
        // The last enabled action whose text matches wins. A matching item that is disabled leaves
        // this null, so a greyed item counts as absent.
        QAction *wanted = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == item && action->isEnabled())
                wanted = action;
        // The menu closes whether or not anything matched, so the emit below returns instead of
        // waiting on an open menu.
        menu->close();
        if (wanted) {
            chosen = true;
            wanted->trigger();
        }
    });
    // The signal is emitted directly rather than by a right click, so only the connected handler
    // runs; the point only has to lie inside the grid.
    emit grid->customContextMenuRequested(QPoint(20, 30));
    return chosen;
}

// An RFC 4180 reader: quoted fields may hold commas, quotes (doubled) and line breaks.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // The reader is a two-state machine: inside quotes, everything but a quote is text; outside, a
    // comma ends a field and only CRLF ends a row. For example, x,"a""b" followed by CRLF gives
    // one row of x and a"b.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character, and the index skips
            // its second half.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            // A quote opens quoting anywhere in a field, not just at its start, and is not kept.
            quoted = true;
        } else if (c == u',') {
            row << field, field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field, field.clear();
            rows << row, row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A trailing CRLF leaves field and row empty, so the file's last line break adds no empty row.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// The save dialog answers with a path of the test's folder.
class SaveAs {
public:
    // Every save dialog answers with path, whatever its filter or starting folder, and its caption
    // is recorded. The lambda captures this, so the object must outlive each export run while it
    // is installed.
    explicit SaveAs(const QString &path)
    {
        ui::setSaveFileChooser([this, path](const QString &caption, const QString &, const QString &) {
            asked << caption;
            return path;
        });
    }
    // On destruction the chooser is replaced by an empty function, so the lambda holding this is
    // not called after the object is gone.
    ~SaveAs() { ui::setSaveFileChooser({}); }
    QStringList asked;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which fail the checks that follow rather
    // than stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QStringList> exported(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    // Without the UTF-8 byte order mark the result is an empty list. That fails every comparison
    // with expected rows, so each check through this function also checks the mark.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {};
    return parseCsv(QString::fromUtf8(bytes.mid(3)));
}

// Every table of the ledger, the totals among them, each sorted.
QList<QStringList> ledgerState(const QString &ledger)
{
    QList<QStringList> all;
    // sqlite_master lists every table the ledger holds, so SQLite's own tables, where present, are
    // compared as well.
    const QList<QStringList> tables =
        testing::rows(ledger, QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
    for (const QStringList &table : tables) {
        // The name is double-quoted as an SQL identifier, so table names outside plain ASCII are
        // read as they are.
        QList<QStringList> rows = testing::rows(ledger, QStringLiteral("select * from \"%1\"").arg(table.first()));
        // Sorting makes the comparison ignore storage order. The table's name row goes in first,
        // so rows cannot slide from one table into another and still compare equal.
        std::sort(rows.begin(), rows.end());
        all << table << rows;
    }
    return all;
}

QStringList sliceLabels(const ChartWindow *window)
{
    QStringList labels;
    // Labels come in series order, which is the order the tests expect the slices in.
    for (const QPieSlice *slice : window->chart()->series()->slices())
        labels << slice->label();
    return labels;
}

ChartWindow *openChart(const ProgramUnderTest &p)
{
    QTest::mouseClick(control(p, "Label_bingtu"), Qt::LeftButton);
    // This returns the first chart window under the main window. The tests also check that a
    // second click does not make another one.
    return p.program.form1->findChild<ChartWindow *>();
}

// The key of the query's current row, read from the 编号 field, is used to tell which record is
// current.
qint64 currentKey() { return DataModule2->ADOQuery_chaxun.fieldValue(QStringLiteral("编号")).toLongLong(); }

// The query page in front with the grid focused, as after a click into it.
void focusRecords(const ProgramUnderTest &p)
{
    showTab(p, "TabSheet2");
    p.program.form1->activateWindow();
    // Focus set in an inactive window does not take effect, and the Ctrl shortcuts need the grid
    // focused. A failing QVERIFY here returns only from this helper, not from the test.
    QVERIFY(QTest::qWaitForWindowActive(p.program.form1.get()));
    grid(p, "DBGrid1")->setFocus();
}

} // namespace

class ReviewToolsTest : public QObject {
    Q_OBJECT
private slots:
    void sharesAddUpToExactlyAHundred_data();
    void sharesAddUpToExactlyAHundred();
    void chartShowsTheBreakdown();
    void chartOfAnEmptyBreakdown();
    void csvKeepsAwkwardTextAndExactAmounts();
    void csvOfASearchHoldsOnlyItsRows();
    void csvOfTheReportGrids_data();
    void csvOfTheReportGrids();
    void csvWriteFailureLeavesNoFile();
    void csvCancelLeavesNoFile();
    void undoRestoresDeletionsNewestFirst();
    void undoWithNothingToUndo();
    void undoOfATakenNumberRestoresUnderANewNumber();
    void refusedUndoKeepsTheDeletion();
};

void ReviewToolsTest::sharesAddUpToExactlyAHundred_data()
{
    // The shares are in tenths of a percent, so with a positive total they add up to 1000.
    QTest::addColumn<std::vector<qint64>>("amounts");
    QTest::addColumn<std::vector<int>>("tenths");
    // 1000/3 gives 333 with the same remainder three times, and the one tenth left over goes to
    // the first of the equals.
    QTest::newRow("thirds") << std::vector<qint64>{1, 1, 1} << std::vector<int>{334, 333, 333};
    // 1000/3 = 333.3 and 2000/3 = 666.7. The floors sum to 999, and the larger remainder, 0.7,
    // takes the leftover tenth: 333 and 667.
    QTest::newRow("largest remainder wins") << std::vector<qint64>{1, 2} << std::vector<int>{333, 667};
    QTest::newRow("one part") << std::vector<qint64>{5} << std::vector<int>{1000};
    QTest::newRow("no positive total") << std::vector<qint64>{0, 0} << std::vector<int>{0, 0};
    // Only positive amounts make up the total, 40 here: 10/40 is 250 and 30/40 is 750.
    QTest::newRow("a negative part has no share") << std::vector<qint64>{-5, 10, 30}
                                                  << std::vector<int>{0, 250, 750};
    // Two INT64_MAX amounts overflow any 64-bit sum, so the computation must not add them as
    // qint64. The 1 has no share left.
    QTest::newRow("largest amounts") << std::vector<qint64>{INT64_MAX, INT64_MAX, 1}
                                     << std::vector<int>{500, 500, 0};
    // 999999999 out of 1000000000 is 999.999999 tenths, floored to 999 with the largest remainder,
    // so it takes the leftover: 1000 and 0.
    QTest::newRow("tiny beside huge") << std::vector<qint64>{999'999'999, 1} << std::vector<int>{1000, 0};
}

void ReviewToolsTest::sharesAddUpToExactlyAHundred()
{
    QFETCH(std::vector<qint64>, amounts);
    QFETCH(std::vector<int>, tenths);
    QCOMPARE(ui::DonutChart::tenthsOfPercent(amounts), tenths);
}

void ReviewToolsTest::chartShowsTheBreakdown()
{
    ProgramUnderTest p;
    p.login();
    // Three equal expenses of 1 each make three equal thirds: 33.4, 33.3 and 33.3.
    for (const char *category : {"餐饮", "交通", "其他"})
        addRecord(QStringLiteral("2024-05-03"), QStringLiteral("支"), QString::fromUtf8(category), QStringLiteral("1"));
    // The income falls on another day of the same month, so the 2024-05 收 line holds exactly one
    // category.
    addRecord(QStringLiteral("2024-05-01"), QStringLiteral("收"), QStringLiteral("工资"), QStringLiteral("8000"));
    showTab(p, "TabSheet3");
    clickTotalsLine(p, QStringLiteral("2024-05"), QStringLiteral("支"));
    ChartWindow *window = openChart(p);
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("收支饼图"));
    // The chart's title follows the caption above the breakdown grid.
    QCOMPARE(window->chart()->chart()->title(), control<QLabel>(p, "Label10")->text());
    QVERIFY(window->chart()->chart()->legend()->isVisible());
    // In the breakdown's order; the first of equal shares takes the tenth left over.
    const QStringList categories = shownColumn(grid(p, "DBGrid3"), 0);
    QCOMPARE(sliceLabels(window), (QStringList{categories[0] + QStringLiteral(" 33.4%"),
                                                categories[1] + QStringLiteral(" 33.3%"),
                                                categories[2] + QStringLiteral(" 33.3%")}));
    // The grid's third column shows a whole 33 for each, while the slices carry the tenths that
    // add to 100.0.
    QCOMPARE(shownColumn(grid(p, "DBGrid3"), 2), (QStringList{"33", "33", "33"}));
    // The hue of the first slice's colour is compared with the income chart's hue below.
    const int expenseHue = window->chart()->series()->slices().first()->brush().color().hsvHue();

    // A click on another totals line rebuilds the chart, in the other colour family.
    clickTotalsLine(p, QStringLiteral("2024-05"), QStringLiteral("收"));
    QCOMPARE(sliceLabels(window), QStringList{QStringLiteral("工资 100.0%")});
    QCOMPARE(window->chart()->chart()->title(), QStringLiteral("2024-05收    按收支项目分类统计表"));
    const int incomeHue = window->chart()->series()->slices().first()->brush().color().hsvHue();
    // Expenses are drawn in red to yellow hues, below 60 degrees, and income in cyan to blue hues,
    // from 180 up. Both values are printed if the check fails.
    QVERIFY2(expenseHue < 60 && incomeHue >= 180, qPrintable(QStringLiteral("%1 %2").arg(expenseHue).arg(incomeHue)));

    // The window is not modal and stays open while the pages change; the link raises the same window.
    showTab(p, "TabSheet2");
    showTab(p, "TabSheet3");
    QVERIFY(window->isVisible());
    // A second click on the link finds the existing window instead of creating another.
    QCOMPARE(openChart(p), window);
    QCOMPARE(p.program.form1->findChildren<ChartWindow *>().size(), 1);
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void ReviewToolsTest::chartOfAnEmptyBreakdown()
{
    ProgramUnderTest p;
    p.login();
    showTab(p, "TabSheet3");
    ChartWindow *window = openChart(p);
    QVERIFY(window);
    // With no records after login, the breakdown has no slices and the window shows its no-data
    // message.
    QCOMPARE(window->chart()->series()->count(), 0);
    QVERIFY(window->chart()->showsNoData());
    // Records arriving and a new breakdown take the message away.
    addRecord(QStringLiteral("2024-05-03"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("12.5"));
    showTab(p, "TabSheet2");
    // Leaving the report page and coming back rebuilds the breakdown; the open window follows it.
    showTab(p, "TabSheet3");
    QCOMPARE(sliceLabels(window), QStringList{QStringLiteral("餐饮 100.0%")});
    QVERIFY(!window->chart()->showsNoData());
}

void ReviewToolsTest::csvKeepsAwkwardTextAndExactAmounts()
{
    ProgramUnderTest p;
    p.login();
    const QList<QPair<QString, QString>> records = {
        {QStringLiteral("午饭, 食堂"), QStringLiteral("12.5")},
        {QStringLiteral("他说\"好\""), QStringLiteral("0.0001")},
        {QStringLiteral("第一行\n第二行\r\n第三行"), QStringLiteral("-922337203685477.5807")},
        {QStringLiteral("咖啡 ☕🍰"), QStringLiteral("3")},
        {QStringLiteral("=SUM(A1:A9)"), QStringLiteral("4")},
        {QStringLiteral("+1"), QStringLiteral("5")},
        {QString(), QStringLiteral("6")},
        {QStringLiteral("  前后空格  "), QStringLiteral("922337203685468.5807")},
    };
    // Each record gets its own day from 2024-01-01, even indexes 收 and odd 支. So records[2] is
    // 2024-01-03 收, and records[1] is 2024-01-02 支.
    for (int i = 0; i < records.size(); ++i)
        addRecord(QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate), i % 2 ? QStringLiteral("支") : QStringLiteral("收"),
                  QStringLiteral("其他"), records[i].second, records[i].first);
    showTab(p, "TabSheet2");
    const QString path = p.folder.path() + QStringLiteral("/记录.csv");
    SaveAs save(path);
    QVERIFY(chooseFromMenu(grid(p, "DBGrid1"), QStringLiteral("导出为CSV…")));

    // The dialog's caption is the menu text without its ellipsis.
    QCOMPARE(save.asked, QStringList{QStringLiteral("导出为CSV")});
    // The bytes begin with the UTF-8 mark and the header, and the header ends in CRLF.
    QVERIFY(fileBytes(path).startsWith("\xEF\xBB\xBF日期,方向,项目,金额,备注\r\n"));
    const QList<QStringList> rows = exported(path);
    // The whole file equals the header plus the ledger's rows in list order. Newlines, quotes,
    // commas, emoji, blanks and the empty note come back unchanged, and amounts keep their four
    // decimals.
    QCOMPARE(rows, QList<QStringList>{kRecordTitles} + testing::rows(p.folder.ledgerPath(), kAllColumns));
    // One row per record plus the header: the note holding CR LF must be quoted, or the reader
    // would split it into extra rows.
    QCOMPARE(rows.size(), records.size() + 1);
    QVERIFY(rows.contains(QStringList{"2024-01-03", "收", "其他", "-922337203685477.5807", records[2].first}));
    QVERIFY(rows.contains(QStringList{"2024-01-02", "支", "其他", "0.0001", records[1].first}));
    // A formula stays text: quoted, as spreadsheets keep quoted fields.
    QVERIFY(fileBytes(path).contains("\"=SUM(A1:A9)\""));
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void ReviewToolsTest::csvOfASearchHoldsOnlyItsRows()
{
    ProgramUnderTest p;
    p.login();
    {
        // More rows than the grid reads at first: the export still holds all of them.
        store::BulkAppend many(DataModule2->ADOConnection1);
        // When i % 3 is not zero the note is 午饭, so 2000 of the 3000 rows match. Days repeat every
        // 700 rows, so the order within a day falls to the number.
        for (int i = 0; i < 3000; ++i)
            many.add(QDate(2020, 1, 1).addDays(i % 700).toString(Qt::ISODate), QStringLiteral("支"),
                     QStringLiteral("餐饮"), QString::number(i), i % 3 ? QStringLiteral("午饭") : QStringLiteral("晚饭"));
        many.commit();
    }
    showTab(p, "TabSheet2");
    control<QLineEdit>(p, "Edit7")->setText(QStringLiteral("午饭"));
    QTest::mouseClick(control(p, "Button14"), Qt::LeftButton);
    QCOMPARE(DataModule2->ADOQuery_chaxun.recordCount(), 2000);
    const QString path = p.folder.path() + QStringLiteral("/午饭.csv");
    SaveAs save(path);
    QVERIFY(chooseFromMenu(grid(p, "DBGrid1"), QStringLiteral("导出为CSV…")));
    // A direct query for the same note gives the rows the search must export, in list order.
    const QList<QStringList> expected = testing::rows(
        p.folder.ledgerPath(),
        QStringLiteral("select 日期,方向,项目,金额,备注 from shouzhi where 备注='午饭' order by 日期 desc, 编号 desc"));
    QCOMPARE(expected.size(), 2000);
    QCOMPARE(exported(path), QList<QStringList>{kRecordTitles} + expected);
}

void ReviewToolsTest::csvOfTheReportGrids_data()
{
    QTest::addColumn<QString>("gridName");
    QTest::newRow("period totals") << QStringLiteral("DBGrid2");
    QTest::newRow("category breakdown") << QStringLiteral("DBGrid3");
}

void ReviewToolsTest::csvOfTheReportGrids()
{
    QFETCH(QString, gridName);
    ProgramUnderTest p;
    p.login();
    addRecord(QStringLiteral("2024-05-03"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("12.5"));
    addRecord(QStringLiteral("2024-05-04"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("0.0001"));
    addRecord(QStringLiteral("2024-04-01"), QStringLiteral("收"), QStringLiteral("工资"), QStringLiteral("8000"));
    showTab(p, "TabSheet3");
    // Object names are ASCII, so the Latin-1 conversion keeps them intact.
    ui::DBGrid *report = grid(p, gridName.toLatin1().constData());
    const QString path = p.folder.path() + QStringLiteral("/报表.csv");
    SaveAs save(path);
    QVERIFY(chooseFromMenu(report, QStringLiteral("导出为CSV…")));
    // A report exports its titles and the rows as the grid shows them, not the raw query values.
    QCOMPARE(exported(path), QList<QStringList>{titles(report)} + shownRows(report));
    QVERIFY(!chooseFromMenu(report, QStringLiteral("撤销删除"))); // only the record list has it
}

void ReviewToolsTest::csvWriteFailureLeavesNoFile()
{
    ProgramUnderTest p;
    p.login();
    addRecord(QStringLiteral("2024-05-03"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("12.5"));
    showTab(p, "TabSheet2");
    // A folder that is a regular file cannot hold the export, even for root.
    QFile blocker(p.folder.path() + QStringLiteral("/不是文件夹"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = blocker.fileName() + QStringLiteral("/记录.csv");
    // The listing includes hidden entries, so a leftover temporary file from the failed export
    // would show in the comparison.
    const QStringList before = QDir(p.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    SaveAs save(path);
    QVERIFY(chooseFromMenu(grid(p, "DBGrid1"), QStringLiteral("导出为CSV…")));
    QCOMPARE(p.dialogs.boxes.size(), 1);
    const ui::Box box = p.dialogs.boxes.first();
    QCOMPARE(box.caption, QStringLiteral("导出为CSV"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // Only the fixed first sentence and the quoted path are checked; the text may go on with a
    // reason.
    QVERIFY2(box.text.startsWith(QStringLiteral("导出失败，没有写出文件。\n不能写入文件“%1”").arg(path)),
             qPrintable(box.text));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(p.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void ReviewToolsTest::csvCancelLeavesNoFile()
{
    testing::LedgerFolder folder;
    // The store is used directly without the window, on a connection of its own named csv.
    store::Connection connection(QStringLiteral("csv"));
    connection.open(folder.ledgerPath(), store::databasePassword());
    {
        store::BulkAppend many(connection);
        for (int i = 0; i < 10000; ++i)
            many.add(QStringLiteral("2024-01-01"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("1"),
                     QStringLiteral("x"));
        many.commit();
    }
    const QString path = folder.path() + QStringLiteral("/cancelled.csv");
    QList<qint64> reported;
    // The callback gets the count of rows written so far and returns whether to go on. Returning
    // false on its second call stops the export.
    const bool finished = store::writeCsv(connection, store::sql::kAllRecords, {}, {{QStringLiteral("备注"), QStringLiteral("备注")}},
                                          path, [&](qint64 rows) {
                                              reported << rows;
                                              return reported.size() < 2;
                                          });
    QVERIFY(!finished);
    // Progress is reported after each 4096 rows: 4096, then 8192, where the stop comes before all
    // 10000 rows are written.
    QCOMPARE(reported, (QList<qint64>{4096, 8192}));
    QVERIFY(!QFileInfo::exists(path));
    // The pattern *.csv* also catches a temporary file next to the target, hidden ones included.
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.csv*")}, QDir::Files | QDir::Hidden), QStringList{});
}

void ReviewToolsTest::undoRestoresDeletionsNewestFirst()
{
    ProgramUnderTest p;
    p.login();
    addRecord(QStringLiteral("2024-05-03"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("12.5"), QStringLiteral("午饭"));
    addRecord(QStringLiteral("2024-05-02"), QStringLiteral("收"), QStringLiteral("工资"), QStringLiteral("8000.0001"), QString());
    addRecord(QStringLiteral("2024-04-20"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("3"), QStringLiteral("地铁"));
    addRecord(QStringLiteral("2023-12-31"), QStringLiteral("支"), QStringLiteral("其他"), QStringLiteral("7"), QStringLiteral("年末"));
    // The state before any deletion; after both undos the ledger must match it table for table.
    const QList<QStringList> earlier = ledgerState(p.folder.ledgerPath());
    focusRecords(p);
    ui::DBGrid *records = grid(p, "DBGrid1");

    // "删除该条" on the second row (key 2), then Ctrl+Delete, which asks nothing, on what follows it (key 3).
    DataModule2->ADOQuery_chaxun.setCurrentRow(1);
    QCOMPARE(currentKey(), 2);
    p.dialogs.answers = {QMessageBox::Yes};
    QTest::mouseClick(control(p, "Button15"), Qt::LeftButton);
    // Answering Yes leads to two boxes: the question and one after it.
    QCOMPARE(p.dialogs.boxes.size(), 2);
    // Clicking the button took focus away, and the shortcut below needs the grid focused.
    records->setFocus();
    // After the deletion, the record that followed the deleted one becomes current.
    QCOMPARE(currentKey(), 3);
    QTest::keyClick(records, Qt::Key_Delete, Qt::ControlModifier);
    // Ctrl+Delete adds no box.
    QCOMPARE(p.dialogs.boxes.size(), 2);
    QCOMPARE(testing::rows(p.folder.ledgerPath(), QStringLiteral("select 编号 from shouzhi order by 编号")),
             (QList<QStringList>{{"1"}, {"4"}}));

    // Ctrl+Z puts back the Ctrl+Delete deletion first, in its place and current.
    QTest::keyClick(records, Qt::Key_Z, Qt::ControlModifier);
    // Column 4 holds the notes, so these are keys 1, 3 and 4.
    QCOMPARE(shownColumn(records, 4), (QStringList{"午饭", "地铁", "年末"}));
    QCOMPARE(currentKey(), 3);
    QCOMPARE(records->currentRow(), 1);
    // Then the one of "删除该条", from the menu.
    QVERIFY(chooseFromMenu(records, QStringLiteral("撤销删除")));
    // Key 2's note was empty and shows as an empty string.
    QCOMPARE(shownColumn(records, 4), (QStringList{"午饭", "", "地铁", "年末"}));
    QCOMPARE(currentKey(), 2);
    QCOMPARE(records->currentRow(), 1);
    // Keys, values and every other table are exactly as before the deletions.
    QCOMPARE(ledgerState(p.folder.ledgerPath()), earlier);
    QCOMPARE(p.dialogs.boxes.size(), 2);
}

void ReviewToolsTest::undoWithNothingToUndo()
{
    ProgramUnderTest p;
    p.login();
    addRecord(QStringLiteral("2024-05-03"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("12.5"), QStringLiteral("午饭"));
    const QList<QStringList> earlier = ledgerState(p.folder.ledgerPath());
    focusRecords(p);
    ui::DBGrid *records = grid(p, "DBGrid1");
    // With nothing deleted, Ctrl+Z changes nothing and shows no box.
    QTest::keyClick(records, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!chooseFromMenu(records, QStringLiteral("撤销删除"))); // shown disabled
    QCOMPARE(ledgerState(p.folder.ledgerPath()), earlier);
    QCOMPARE(shownColumn(records, 4), QStringList{"午饭"});
    QVERIFY(p.dialogs.boxes.isEmpty());
}

// Delete the newest record, enter a record (it takes the same number), undo:
// the record comes back under the next number with the values the ledger held
// when it was deleted (changed by another program after the list was read);
// a second undo has nothing left.
void ReviewToolsTest::undoOfATakenNumberRestoresUnderANewNumber()
{
    ProgramUnderTest p;
    p.login();
    addRecord(QStringLiteral("2024-05-03"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("12.5"), QStringLiteral("午饭"));
    addRecord(QStringLiteral("2024-05-04"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("3"), QStringLiteral("地铁"));
    focusRecords(p);
    ui::DBGrid *records = grid(p, "DBGrid1");
    // The newest day, 2024-05-04, is key 2 and stands first, so it is current.
    QCOMPARE(currentKey(), 2);
    const QString ledger = p.folder.ledgerPath();
    // Columns the list does not show change too. The undo must bring back these ledger values, not
    // the ones the list read earlier. The expected insert stores an entered 50 as 500000, so 40000
    // here is an amount of 4.
    testing::execute(ledger, QStringLiteral("update shouzhi set 金额 = 40000, 备注 = '出租车', 标记 = '已核对', 附注 = '有发票' "
                                            "where 编号 = 2"));
    // What the ledger must hold in the end, made on a copy: number 2 moved to 3, the new record as 2.
    const QString expected = p.folder.path() + QStringLiteral("/expected.dll");
    // The copy is made before the deletion, so it holds row 2 as changed above.
    QVERIFY(QFile::copy(ledger, expected));
    testing::execute(expected, QStringLiteral("update shouzhi set 编号 = 3 where 编号 = 2"));
    testing::execute(expected, QStringLiteral("insert into shouzhi(编号,日期,方向,项目,金额,备注) "
                                              "values(2,'2024-05-05','收','奖金',500000,'新')"));

    QTest::keyClick(records, Qt::Key_Delete, Qt::ControlModifier);
    addRecord(QStringLiteral("2024-05-05"), QStringLiteral("收"), QStringLiteral("奖金"), QStringLiteral("50"), QStringLiteral("新"));
    QTest::keyClick(records, Qt::Key_Z, Qt::ControlModifier);
    // The one box says where the record went.
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(p.dialogs.boxes.first().caption, QStringLiteral("提示"));
    QCOMPARE(p.dialogs.boxes.first().text,
             QStringLiteral("已恢复删除的记录。它原来的编号 2 已被另一条记录占用，恢复后的编号是 3。"));
    // The restored record is current under its new number.
    QCOMPARE(currentKey(), 3);
    QCOMPARE(ledgerState(ledger), ledgerState(expected));

    // A second undo finds nothing left, so there is no new box and no change.
    QTest::keyClick(records, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(ledgerState(ledger), ledgerState(expected));
}

// A row the ledger refuses (its day's total would leave the range) is not
// written and stays on the list; once the obstacle is gone the undo works.
void ReviewToolsTest::refusedUndoKeepsTheDeletion()
{
    ProgramUnderTest p;
    p.login();
    addRecord(QStringLiteral("2024-05-03"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("3"), QStringLiteral("地铁"));
    const QString ledger = p.folder.ledgerPath();
    const QList<QStringList> earlier = ledgerState(ledger);
    focusRecords(p);
    ui::DBGrid *records = grid(p, "DBGrid1");
    QTest::keyClick(records, Qt::Key_Delete, Qt::ControlModifier);
    // Row 7 shares the restored row's day and direction. The restored 3, stored as 30000 going by
    // the scaling of the other amounts, would push the day's total past INT64_MAX.
    testing::execute(ledger, QStringLiteral("insert into shouzhi(编号,日期,方向,项目,金额) "
                                            "values(7,'2024-05-03','支','别的程序',9223372036854775806)"));
    // The state with the blocking row present; the refused undo must leave it as it is.
    const QList<QStringList> blocked = ledgerState(ledger);
    QTest::keyClick(records, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(p.dialogs.boxes.first().caption, QStringLiteral("警告"));
    QVERIFY2(p.dialogs.boxes.first().text.startsWith(QStringLiteral("不能恢复编号为 1 的记录")),
             qPrintable(p.dialogs.boxes.first().text));
    // Nothing was written, and the deletion stays on the undo list.
    QCOMPARE(ledgerState(ledger), blocked);

    testing::execute(ledger, QStringLiteral("delete from shouzhi where 编号 = 7"));
    // With the obstacle gone, the same undo succeeds without a box and restores the state from
    // before the deletion.
    QTest::keyClick(records, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(ledgerState(ledger), earlier);
}

QLV_GUI_TEST_MAIN(ReviewToolsTest)
#include "reviewtools_test.moc"
