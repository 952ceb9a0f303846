// Category maintenance and category ordering, and the entry page's list that follows them.
#include "recording_helpers.h"
#include "reviewpages.h"

#include "dbgrid.h"
#include "pagecontrol.h"

#include <QComboBox>
#include <QHeaderView>

using recording::control;
using testing::ProgramUnderTest;

namespace {

using Rows = QList<QStringList>;

// The two direction values the ledger stores, in the order the direction box lists them; the query
// in nameBoxLoadsItsDirectionOnEachEntry writes the income one out literally as '收'.
const QString kExpense = QStringLiteral("支");
const QString kIncome = QStringLiteral("收");

// Each test builds its own instance, and the constructor logs in, so every helper below works on a
// logged-in program and on the ledger file at folder.ledgerPath().
struct CategoryPages : ProgramUnderTest {
    CategoryPages() { login(); }

    // Each accessor looks its control up by name on every call rather than keeping a pointer.
    QComboBox *directionBox() const { return control<QComboBox>(*this, "ComboBox4"); }
    QComboBox *nameBox() const { return control<QComboBox>(*this, "ComboBox5"); }
    QComboBox *numberBox() const { return control<QComboBox>(*this, "ComboBox3"); }
    ui::DBGrid *grid() const { return control<ui::DBGrid>(*this, "DBGrid5"); }
    QString label(const char *name) const { return recording::textOf(*this, QString::fromLatin1(name)); }

    // Item texts in index order; a box with no items gives an empty list.
    static QStringList items(const QComboBox *box)
    {
        QStringList all;
        for (int i = 0; i < box->count(); ++i)
            all << box->itemText(i);
        return all;
    }

    // findText gives -1 for a text the box does not list, so an absent or empty text clears the
    // selection and leaves currentIndex at -1, which the tests use to leave the direction
    // unchosen.
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }

    // The focus moves into box from another control, as the user's Tab or click does.
    static void enter(QComboBox *box, QWidget *from)
    {
        // Focus goes to from first because setFocus on a widget that already has focus sends no
        // focus-in event, and the pages load their lists on entry.
        from->setFocus();
        box->setFocus();
    }

    // On the maintenance sub-page: a direction, then the name box entered and a name typed.
    void fillMaintenance(const QString &direction, const QString &name) const
    {
        // The order matters: the direction must be chosen before the name box is entered, since
        // entering loads that direction's names and clears any typed text, so the name is typed
        // last.
        ui::showPage(control(*this, "TabSheet9"));
        choose(directionBox(), direction);
        enter(nameBox(), directionBox());
        nameBox()->setEditText(name);
    }

    // QTest clicks at the widget's centre when no position is given.
    void press(const char *button) const { QTest::mouseClick(control(*this, QString::fromLatin1(button)), Qt::LeftButton); }

    // The entry page's category list of a direction, as entering the box loads it.
    QStringList entryList(const QString &direction) const
    {
        // The entry page is shown on every call, and its direction is chosen before its category
        // box is entered so that the loaded list belongs to that direction.
        ui::showPage(control(*this, "TabSheet1"));
        auto *directions = control<QComboBox>(*this, "ComboBox2");
        choose(directions, direction);
        auto *categories = control<QComboBox>(*this, "ComboBox1");
        enter(categories, directions);
        return items(categories);
    }

    void showOrdering() const { ui::showPage(control(*this, "TabSheet12")); }

    Rows gridRows() const { return review::shownRows(grid()); }

    // Matches on direction and name only and returns the first such row; qFatal ends the whole run
    // when no row matches, so callers name only rows they expect to be shown.
    int gridRowOf(const QString &direction, const QString &name) const
    {
        const Rows shown = gridRows();
        for (int row = 0; row < shown.size(); ++row)
            if (shown[row].value(0) == direction && shown[row].value(1) == name)
                return row;
        qFatal("no row %s %s in the grid", qPrintable(direction), qPrintable(name));
    }

    void clickRow(int row, Qt::MouseButton button = Qt::LeftButton) const
    {
        // Aims at the centre of the rectangle that showCell gives for column 1 of the row, so the
        // click lands on a data cell rather than a header.
        QTest::mouseClick(grid()->viewport(), button, {}, grid()->showCell(row, 1).center());
    }

    // Clicks the category's row, chooses a number and saves.
    void renumber(const QString &direction, const QString &name, const QString &number) const
    {
        // The ordering sub-page must already be shown; the click makes this row the one that
        // Button29 saves the chosen number into.
        clickRow(gridRowOf(direction, name));
        choose(numberBox(), number);
        press("Button29");
    }

    // Reads the ledger file directly, outside the program, so the tests see what the program has
    // actually written.
    Rows table(const QString &statement) const { return testing::rows(folder.ledgerPath(), statement); }
    // Ordered by direction and name rather than by number, so two snapshots compare equal whatever
    // order the grid uses.
    Rows categories() const { return table(QStringLiteral("select 方向,分类,序号 from fenlei order by 方向,分类")); }
    Rows records() const { return table(QStringLiteral("select * from shouzhi")); }

    void addCategory(const QString &direction, const QString &name, const QVariant &number) const
    {
        // Writes straight into the ledger behind the program's back; the pages only show the row
        // after they next reload.
        testing::execute(folder.ledgerPath(), store::sql::kInsertCategory,
                         {{QStringLiteral("direction"), direction},
                          {QStringLiteral("category"), name},
                          {QStringLiteral("number"), number}});
    }
};

QWidget *tabbedFrom(QWidget *from, Qt::Key key = Qt::Key_Tab)
{
    // Returns whichever widget holds focus after a single Tab, or Backtab, pressed on from; the
    // tab-order checks compare this with the next control expected.
    from->setFocus();
    QTest::keyClick(from, key);
    return QApplication::focusWidget();
}

// The rows of table without those of directions and names given.
Rows without(Rows rows, const QList<QStringList> &gone)
{
    // Rows match on their first two columns only, so the number does not matter; an empty entry in
    // gone, as addAndDelete passes when nothing was added or removed, matches only rows whose
    // direction and name are both empty.
    rows.removeIf([&](const QStringList &row) {
        return std::any_of(gone.begin(), gone.end(), [&](const QStringList &g) {
            return row.value(0) == g.value(0) && row.value(1) == g.value(1);
        });
    });
    return rows;
}

QStringList namesOf(const Rows &rows)
{
    QStringList names;
    for (const QStringList &row : rows)
        names << row.value(0) + u'/' + row.value(1);
    return names;
}

} // namespace

// Each private slot is a Qt Test case, and each _data slot supplies the rows for the slot of the
// same name without the suffix.
class CategoriesTest : public QObject {
    Q_OBJECT
private slots:
    void pagesAtStart();
    void addAndDelete_data();
    void addAndDelete();
    void nameBoxLoadsItsDirectionOnEachEntry();
    void refusedDeleteReachesTheErrorDisplay();
    void entryListFollowsAtOnce();
    void orderingGridListsEveryCategoryOnEachShow();
    void clickTakesTheRow();
    void onlyALeftClickOnADataCellTakesTheRow_data();
    void onlyALeftClickOnADataCellTakesTheRow();
    void savingRenumbersAndOrdersTheEntryList();
    void savingBeforeAnyClickChangesNoRow();
    void aNumberTheBoxDoesNotListShowsNoChoiceAndIsNotSaved();
    void ctrlDeleteAsksAndRemovesOnlyOnYes();
    void linksLeadToThePagesAndBack();
};

void CategoriesTest::pagesAtStart()
{
    CategoryPages p;
    ui::showPage(control(p, "TabSheet9"));
    // Both directions are listed but neither is chosen, and the name box stays empty until it is
    // entered.
    QCOMPARE(CategoryPages::items(p.directionBox()), (QStringList{kExpense, kIncome}));
    QCOMPARE(p.directionBox()->currentIndex(), -1);
    QVERIFY(p.nameBox()->isEditable());
    QCOMPARE(p.nameBox()->count(), 0);
    QCOMPARE(control<QPushButton>(p, "Button24")->text(), QStringLiteral("确认添加"));
    QCOMPARE(control<QPushButton>(p, "Button25")->text(), QStringLiteral("确认删除"));
    const QList<QWidget *> order{p.directionBox(), p.nameBox(), control(p, "Button24"), control(p, "Button25")};
    // Checks each consecutive pair, so Tab must lead from the direction box to the name box, then
    // to the add button, then to the delete button.
    for (qsizetype i = 1; i < order.size(); ++i)
        QCOMPARE(tabbedFrom(order[i - 1]), order[i]);

    p.showOrdering();
    QStringList numbers;
    // The number box offers exactly the 90 numbers from 10 to 99 and starts on the first of them.
    for (int n = 10; n <= 99; ++n)
        numbers << QString::number(n);
    QCOMPARE(CategoryPages::items(p.numberBox()), numbers);
    QCOMPARE(p.numberBox()->currentText(), QStringLiteral("10"));
    // Both labels stay empty until a grid row is clicked.
    QCOMPARE(p.label("Label44"), QString());
    QCOMPARE(p.label("Label45"), QString());
    QCOMPARE(control<QPushButton>(p, "Button29")->text(), QStringLiteral("保   存"));
    QCOMPARE(p.grid()->geometry(), QRect(8, 32, 353, 153));
    QCOMPARE(p.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(p.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(p.grid()->toolTip().isEmpty()); // its hint is never shown
    QStringList titles;
    for (int c = 0; c < p.grid()->model()->columnCount(); ++c)
        titles << p.grid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{QStringLiteral("方向"), QStringLiteral("分类"), QStringLiteral("序号")}));
    // Tab moves within the grid; the grid comes before "保   存", then the number.
    QCOMPARE(tabbedFrom(control(p, "Button29")), p.numberBox());
    // Backtab from the save button lands on the grid, while Tab from it wraps round to the number
    // box.
    QCOMPARE(tabbedFrom(control(p, "Button29"), Qt::Key_Backtab), p.grid());
}

void CategoriesTest::addAndDelete_data()
{
    // button is Button24 to add or Button25 to delete; added and removed each hold one {direction,
    // name} pair or nothing; nameKept says whether the name box keeps its text after the press.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("name");
    // A non-empty caption means a system box with that caption, while an empty one means the plain
    // box titled with the application title.
    QTest::addColumn<QString>("caption");  // empty: the plain message window
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<bool>("nameKept");

    const QString added = QStringLiteral("你已成功添加该条分类！");
    const QString refused = QStringLiteral("不能添加此项，请核实项目是否重复!");
    const QString missing = QStringLiteral("方向或项目不能为空，请填写后添加！");
    const QString deleted = QStringLiteral("你已成功删除该条分类!");
    const QString choose = QStringLiteral("请选择收支分类名称!");
    const QString notice = QStringLiteral("提示"), warning = QStringLiteral("警告");
    const QStringList none;

    // Blanks around the name are trimmed before adding, so " \t早餐  " adds 早餐 and the name box is
    // cleared afterwards.
    QTest::newRow("blanks around the name") << "Button24" << kExpense << " \t早餐  " << QString() << added
                                            << QStringList{kExpense, QStringLiteral("早餐")} << none << false;
    QTest::newRow("a duplicate") << "Button24" << kExpense << "餐饮" << QString() << refused << none << none << false;
    QTest::newRow("a duplicate with blanks") << "Button24" << kExpense << " 餐饮 " << QString() << refused << none
                                             << none << false;
    QTest::newRow("the same name under the other direction")
        << "Button24" << kIncome << "交通" << QString() << added << QStringList{kIncome, QStringLiteral("交通")}
        << none << false;
    // A name made only of blanks is refused with the duplicate message, not with the message for
    // an empty field.
    QTest::newRow("a blank-only name") << "Button24" << kExpense << "   " << QString() << refused << none << none
                                       << false;
    QTest::newRow("add without a name") << "Button24" << kExpense << "" << QString() << missing << none << none << true;
    QTest::newRow("add without a direction") << "Button24" << "" << "早餐" << QString() << missing << none << none
                                             << true;
    QTest::newRow("delete with blanks around the name")
        << "Button25" << kExpense << " 交通\t" << notice << deleted << none << QStringList{kExpense, QStringLiteral("交通")}
        << false;
    QTest::newRow("delete a name of both directions under one")
        << "Button25" << kIncome << "餐饮" << notice << deleted << none << QStringList{kIncome, QStringLiteral("餐饮")}
        << false;
    // Deleting a name the ledger lacks still reports success and removes nothing.
    QTest::newRow("delete a name that does not exist") << "Button25" << kExpense << "早餐" << notice << deleted << none
                                                       << none << false;
    QTest::newRow("delete without a name") << "Button25" << kExpense << "" << warning << choose << none << none << true;
    QTest::newRow("delete without a direction") << "Button25" << "" << "交通" << warning << choose << none << none
                                                << true;
}

void CategoriesTest::addAndDelete()
{
    QFETCH(QString, button);
    QFETCH(QString, direction);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(bool, nameKept);

    CategoryPages p;
    // 餐饮 under both directions, and a record that names a category.
    p.addCategory(kIncome, QStringLiteral("餐饮"), 50);
    recording::addRecord(p, QStringLiteral("2024-03-07"), kExpense, QStringLiteral("12.5"), QStringLiteral("交通"));
    const Rows before = p.categories();
    const Rows records = p.records();

    p.fillMaintenance(direction, name);
    p.press(qPrintable(button));

    // Every row of the data table leads to exactly one box, with Ok as its only button and no
    // icon.
    QCOMPARE(p.dialogs.boxes.size(), 1);
    const ui::Box &box = p.dialogs.boxes.front();
    QCOMPARE(box.kind, caption.isEmpty() ? ui::Box::Kind::Plain : ui::Box::Kind::System);
    QCOMPARE(box.caption, caption.isEmpty() ? ui::applicationTitle() : caption);
    QCOMPARE(box.text, message);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.icon, QMessageBox::NoIcon);

    const Rows after = p.categories();
    // The rows after the press, less the added one, must equal the rows before, less the removed
    // one; the size check rules out extra changes, so when added and removed are both empty the
    // table must be left as it was.
    QCOMPARE(namesOf(without(after, {added})), namesOf(without(before, {removed})));
    QCOMPARE(after.size(), before.size() + (added.isEmpty() ? 0 : 1) - (removed.isEmpty() ? 0 : 1));
    QCOMPARE(p.records(), records);
    // The name box is cleared after every outcome except the two rows where a field was left
    // empty.
    QCOMPARE(p.nameBox()->currentText(), nameKept ? name : QString());
    QCOMPARE(p.directionBox()->currentText(), direction);
}

void CategoriesTest::nameBoxLoadsItsDirectionOnEachEntry()
{
    CategoryPages p;
    p.fillMaintenance(kIncome, QStringLiteral("typed"));
    QStringList income;
    for (const QStringList &row : p.table(QStringLiteral("select 分类 from fenlei where 方向='收'")))
        income << row.value(0);
    QVERIFY(!income.isEmpty());
    // In whatever order the ledger returns them.
    QStringList listed = CategoryPages::items(p.nameBox());
    // Both lists are sorted so that the comparison does not depend on the order the ledger returns
    // its rows in.
    listed.sort();
    income.sort();
    QCOMPARE(listed, income);

    // A typed name is lost when the box is entered again; a change of direction waits for that.
    CategoryPages::choose(p.directionBox(), kExpense);
    // Choosing a direction alone leaves the box holding the income names until it is entered
    // again.
    QCOMPARE(CategoryPages::items(p.nameBox()).size(), income.size());
    CategoryPages::enter(p.nameBox(), p.directionBox());
    QCOMPARE(p.nameBox()->currentText(), QString());
    QVERIFY(CategoryPages::items(p.nameBox()).contains(QStringLiteral("餐饮")));
    QVERIFY(!CategoryPages::items(p.nameBox()).contains(QStringLiteral("工资")));

    // Without a direction the list is empty.
    CategoryPages::choose(p.directionBox(), QString());
    CategoryPages::enter(p.nameBox(), p.directionBox());
    QCOMPARE(p.nameBox()->count(), 0);

    // Choosing from the list gives the name to delete.
    CategoryPages::choose(p.directionBox(), kIncome);
    CategoryPages::enter(p.nameBox(), p.directionBox());
    // Picks the listed item by index instead of typing the name.
    p.nameBox()->setCurrentIndex(p.nameBox()->findText(QStringLiteral("工资")));
    p.press("Button25");
    QVERIFY(!p.entryList(kIncome).contains(QStringLiteral("工资")));
    QCOMPARE(p.dialogs.texts(), QStringList{QStringLiteral("你已成功删除该条分类!")});
}

// A delete the ledger refuses is no success: the error shows and the name stays.
void CategoriesTest::refusedDeleteReachesTheErrorDisplay()
{
    CategoryPages p;
    const Rows before = p.categories();
    p.fillMaintenance(kExpense, QStringLiteral("交通"));
    // raise(abort) inside a before-delete trigger makes every delete on fenlei fail in SQLite, so
    // the press runs into a failing statement.
    testing::execute(p.folder.ledgerPath(), QStringLiteral(
        "create trigger fenlei_kept before delete on fenlei begin select raise(abort, 'kept'); end"));
    p.press("Button25");
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(p.dialogs.boxes.front().kind, ui::Box::Kind::Error);
    QCOMPARE(p.nameBox()->currentText(), QStringLiteral("交通"));
    // The ledger is unchanged and, unlike a successful delete, the name box keeps its text.
    QCOMPARE(p.categories(), before);
}

void CategoriesTest::entryListFollowsAtOnce()
{
    CategoryPages p;
    QVERIFY(!p.entryList(kExpense).contains(QStringLiteral("早餐")));
    p.fillMaintenance(kExpense, QStringLiteral("早餐"));
    p.press("Button24");
    // A category added on the maintenance sub-page shows in the entry list at the next entry, and
    // only under its own direction.
    QVERIFY(p.entryList(kExpense).contains(QStringLiteral("早餐")));
    QVERIFY(!p.entryList(kIncome).contains(QStringLiteral("早餐")));

    p.showOrdering();
    p.renumber(kExpense, QStringLiteral("早餐"), QStringLiteral("10"));
    p.renumber(kExpense, QStringLiteral("餐饮"), QStringLiteral("11"));
    // The entry list follows the sort number: after these two saves 早餐 and 餐饮 are expected first,
    // in that order.
    QCOMPARE(p.entryList(kExpense).mid(0, 2), (QStringList{QStringLiteral("早餐"), QStringLiteral("餐饮")}));

    p.fillMaintenance(kExpense, QStringLiteral("早餐"));
    p.press("Button25");
    QCOMPARE(p.entryList(kExpense).value(0), QStringLiteral("餐饮"));
}

void CategoriesTest::orderingGridListsEveryCategoryOnEachShow()
{
    CategoryPages p;
    p.showOrdering();
    const Rows shown = p.gridRows();
    QCOMPARE(shown.size(), p.categories().size());
    // Directions stand together, each in ascending sort number.
    for (qsizetype row = 1; row < shown.size(); ++row) {
        const QStringList &a = shown[row - 1], &b = shown[row];
        // Rows are compared pairwise with adjacent ones: directions must not go backwards, and
        // within a direction numbers must not fall; a failure prints both rows.
        QVERIFY2(a[0] < b[0] || (a[0] == b[0] && a[2].toInt() <= b[2].toInt()), qPrintable(a.join(u' ') + u'|' + b.join(u' ')));
    }
    QVERIFY(shown.contains(QStringList{kExpense, QStringLiteral("餐饮"), QStringLiteral("10")}));

    // Added elsewhere: shown the next time the sub-page shows, at its number.
    p.addCategory(kExpense, QStringLiteral("早餐"), 12);
    // A row written straight into the ledger does not show until the sub-page is shown again.
    QCOMPARE(p.gridRows(), shown);
    ui::showPage(control(p, "TabSheet11"));
    p.showOrdering();
    const int row = p.gridRowOf(kExpense, QStringLiteral("早餐"));
    // At number 12 the new row is expected to come directly after 餐饮.
    QCOMPARE(p.gridRows().value(row - 1).value(1), QStringLiteral("餐饮"));
    // Each reload puts the grid's current row back at the top.
    QCOMPARE(p.grid()->currentRow(), 0);

    // Shown again with the maintenance page, as its selected sub-page.
    ui::showPage(control(p, "TabSheet1"));
    p.addCategory(kIncome, QStringLiteral("红包"), 11);
    // Switching PageControl1 straight to TabSheet5 reloads the grid even though the ordering
    // sub-page is never shown through showPage.
    control<ui::PageControl>(p, "PageControl1")->setCurrentWidget(control(p, "TabSheet5"));
    QVERIFY(p.gridRows().contains(QStringList{kIncome, QStringLiteral("红包"), QStringLiteral("11")}));

    // A category added on the maintenance sub-page carries the ledger's default number.
    p.fillMaintenance(kIncome, QStringLiteral("利息"));
    p.press("Button24");
    p.showOrdering();
    const QString number = p.gridRows().value(p.gridRowOf(kIncome, QStringLiteral("利息"))).value(2);
    // The shown number is the one the ledger stored, and since the add gave none, a non-empty
    // value means the ledger filled it in.
    QCOMPARE(number, p.table(QStringLiteral("select 序号 from fenlei where 分类='利息'")).value(0).value(0));
    QVERIFY(!number.isEmpty());
}

void CategoriesTest::clickTakesTheRow()
{
    CategoryPages p;
    p.showOrdering();
    const int row = p.gridRowOf(kIncome, QStringLiteral("奖金"));
    p.clickRow(row);
    // The two labels take the row's direction and name, the number box takes its number, and no
    // box is shown.
    QCOMPARE(p.label("Label44"), kIncome);
    QCOMPARE(p.label("Label45"), QStringLiteral("奖金"));
    QCOMPARE(p.numberBox()->currentText(), p.gridRows()[row][2]);
    QVERIFY(p.dialogs.boxes.isEmpty());

    // The labels keep the last clicked row across later visits.
    ui::showPage(control(p, "TabSheet11"));
    p.showOrdering();
    // Going to another page and back does not clear the labels.
    QCOMPARE(p.label("Label45"), QStringLiteral("奖金"));
}

void CategoriesTest::onlyALeftClickOnADataCellTakesTheRow_data()
{
    // Four ways of reaching a row that must not take it.
    QTest::addColumn<QString>("how");
    QTest::newRow("title row") << "title";
    QTest::newRow("indicator column") << "indicator";
    QTest::newRow("right button") << "right";
    QTest::newRow("keyboard") << "keyboard";
}

void CategoriesTest::onlyALeftClickOnADataCellTakesTheRow()
{
    QFETCH(QString, how);
    CategoryPages p;
    p.showOrdering();
    // Taking row 0 first gives non-empty labels to compare against, so a wrongly taken row would
    // show up as a change.
    p.clickRow(0);
    const QStringList taken{p.label("Label44"), p.label("Label45"), p.numberBox()->currentText()};
    const int target = p.gridRowOf(kIncome, QStringLiteral("奖金"));
    // The target row's cell rectangle gives the height at which to click the row indicator, 3
    // pixels below the row's top.
    const QRect cell = p.grid()->showCell(target, 0);
    QHeaderView *titles = p.grid()->horizontalHeader();
    QHeaderView *indicator = p.grid()->verticalHeader();
    if (how == QStringLiteral("title"))
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    else if (how == QStringLiteral("indicator"))
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                          QPoint(indicator->width() / 2, cell.top() + 3));
    else if (how == QStringLiteral("right"))
        p.clickRow(target, Qt::RightButton);
    else
        for (int step = 0; step < target; ++step)
            QTest::keyClick(p.grid(), Qt::Key_Down);
    QCOMPARE((QStringList{p.label("Label44"), p.label("Label45"), p.numberBox()->currentText()}), taken);
    if (how == QStringLiteral("keyboard"))
        QCOMPARE(p.grid()->currentRow(), target);
}

void CategoriesTest::savingRenumbersAndOrdersTheEntryList()
{
    CategoryPages p;
    const Rows before = p.categories();
    const QString other = QStringLiteral("其他支出"), medical = QStringLiteral("医疗");
    p.showOrdering();
    p.renumber(kExpense, other, QStringLiteral("10"));
    QCOMPARE(p.gridRows().value(p.gridRowOf(kExpense, other)).value(2), QStringLiteral("10"));
    p.renumber(kExpense, medical, QStringLiteral("11"));
    // Saving shows no box, and the labels and number box keep the last saved row.
    QVERIFY(p.dialogs.boxes.isEmpty());
    QCOMPARE(p.label("Label45"), medical);
    QCOMPARE(p.numberBox()->currentText(), QStringLiteral("11"));

    // Only those two rows changed.
    Rows expected = before;
    // The expected table is the old one with just the two new numbers in place.
    for (QStringList &row : expected)
        if (row[0] == kExpense && (row[1] == other || row[1] == medical))
            row[2] = row[1] == other ? QStringLiteral("10") : QStringLiteral("11");
    QCOMPARE(p.categories(), expected);

    // 餐饮 keeps 10: equal numbers stand together, ahead of 11, in the grid and in the entry list.
    const QStringList list = p.entryList(kExpense);
    // The first two entries are compared as a set because categories with equal numbers may come
    // in either order.
    QCOMPARE(QSet<QString>(list.begin(), list.begin() + 2), (QSet<QString>{QStringLiteral("餐饮"), other}));
    QCOMPARE(list.value(2), medical);
    p.showOrdering();
    const int first = p.gridRowOf(kExpense, other), second = p.gridRowOf(kExpense, QStringLiteral("餐饮"));
    QCOMPARE(qAbs(first - second), 1);
    // 医疗 at 11 must follow directly after the pair that shares number 10.
    QCOMPARE(p.gridRowOf(kExpense, medical), std::max(first, second) + 1);
}

void CategoriesTest::savingBeforeAnyClickChangesNoRow()
{
    CategoryPages p;
    const Rows before = p.categories();
    p.showOrdering();
    // With no row clicked, save changes nothing and shows no box.
    p.press("Button29");
    QCOMPARE(p.categories(), before);
    QVERIFY(p.dialogs.boxes.isEmpty());
    QCOMPARE(p.gridRows().size(), before.size());
}

void CategoriesTest::aNumberTheBoxDoesNotListShowsNoChoiceAndIsNotSaved()
{
    CategoryPages p;
    // Number 5 lies outside the box's range of 10 to 99, so clicking the row can match no item.
    p.addCategory(kExpense, QStringLiteral("早餐"), 5);
    p.showOrdering();
    p.clickRow(p.gridRowOf(kExpense, QStringLiteral("早餐")));
    QCOMPARE(p.numberBox()->currentIndex(), -1);
    QCOMPARE(p.numberBox()->currentText(), QString());
    const Rows before = p.categories();
    p.press("Button29");
    // Saving with nothing chosen shows an error box and writes nothing.
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(p.dialogs.boxes.front().kind, ui::Box::Kind::Error);
    QCOMPARE(p.categories(), before);
}

void CategoriesTest::ctrlDeleteAsksAndRemovesOnlyOnYes()
{
    CategoryPages p;
    recording::addRecord(p, QStringLiteral("2024-03-07"), kIncome, QStringLiteral("100"), QStringLiteral("奖金"));
    const Rows before = p.categories();
    const Rows records = p.records();
    p.showOrdering();
    p.clickRow(p.gridRowOf(kIncome, QStringLiteral("奖金")));

    // Each answer is queued before the key press whose question it answers; Cancel must leave the
    // ledger as it was.
    p.dialogs.answers << QMessageBox::Cancel;
    QTest::keyClick(p.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(p.categories(), before);

    p.dialogs.answers << QMessageBox::Ok;
    QTest::keyClick(p.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(p.dialogs.boxes.size(), 2);
    // The second question has the same text as the first, and only Ok removes the row, from the
    // ledger and from the grid.
    QCOMPARE(p.dialogs.boxes[0].text, p.dialogs.boxes[1].text);
    QCOMPARE(p.categories(), without(before, {{kIncome, QStringLiteral("奖金")}}));
    QCOMPARE(p.gridRows().size(), before.size() - 1);
    // The record naming 奖金 stays after its category is deleted.
    QCOMPARE(p.records(), records);

    // The plain Delete key deletes nothing.
    QTest::keyClick(p.grid(), Qt::Key_Delete);
    QCOMPARE(p.categories().size(), before.size() - 1);
}

void CategoriesTest::linksLeadToThePagesAndBack()
{
    CategoryPages p;
    auto *maintenance = control<ui::PageControl>(p, "PageControl2");
    auto *categoryBox = control<QComboBox>(p, "ComboBox1");
    const QList<std::tuple<const char *, const char *, const char *>> links{
        {"Label19", "TabSheet9", "Label22"}, {"Label34", "TabSheet12", "Label33"}};
    for (const auto &[link, page, back] : links) {
        ui::showPage(control(p, "TabSheet1"));
        // The entry page's category box is entered before each link is clicked, as a user would be
        // doing when reaching for the link.
        CategoryPages::enter(categoryBox, control(p, "ComboBox2"));
        QTest::mouseClick(control(p, link), Qt::LeftButton);
        QCOMPARE(maintenance->activePage(), control(p, page));
        QVERIFY(control(p, page)->isVisible());
        QVERIFY(control(p, back)->isVisible());
        QTest::mouseClick(control(p, back), Qt::LeftButton);
        QCOMPARE(control<ui::PageControl>(p, "PageControl1")->activePage(), control(p, "TabSheet1"));
        // The back link is visible only while the sub-page was reached through its link, and it
        // returns to the entry page.
        QVERIFY(!control(p, back)->isVisible());
    }
    // "升降" came to the ordering sub-page with its grid loaded.
    QCOMPARE(p.gridRows().size(), p.categories().size());
}

QLV_GUI_TEST_MAIN(CategoriesTest)
#include "categories_test.moc"
