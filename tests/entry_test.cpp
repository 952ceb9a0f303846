// The entry page: amount key filter, keypad, category list, links, recording.
#include "recording_helpers.h"

#include "program.h"

#include "connection.h"
#include "datamodule.h"
#include "settings.h"
#include "linklabel.h"
#include "look.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QScrollBar>
#include <QTemporaryDir>

using recording::control;
using testing::ProgramUnderTest;

namespace {

// The warning text compared in missingFieldWarnsAndWritesNothing.
const QString kMissing = QStringLiteral("项目有缺项，请补充补充完善后才能“录入”!");
// The notice text shown after a record is written.
const QString kRecorded = QStringLiteral("你已成功添加该条收支!");
// The links' colour when the mouse is not over them, built through ui::fromBgr.
const QColor kGrey = ui::fromBgr(8421504);

// Logs in on construction. Each accessor looks its control up by name at each call.
struct EntryPage : ProgramUnderTest {
    EntryPage() { login(); }

    QComboBox *direction() const { return control<QComboBox>(*this, "ComboBox2"); }
    QComboBox *category() const { return control<QComboBox>(*this, "ComboBox1"); }
    QLineEdit *amount() const { return control<QLineEdit>(*this, "Edit1"); }
    QLineEdit *remark() const { return control<QLineEdit>(*this, "Edit2"); }
    QDateEdit *date() const { return control<QDateEdit>(*this, "DateTimePicker1"); }

    // Picks a direction by keyboard, as the user does.
    void chooseDirection(const QString &text) const
    {
        // Focus goes to the box first, so the arrow keys reach it as they would from a user.
        direction()->setFocus();
        pick(direction(), text);
    }

    // Enters the category box (which loads it) and picks the first category.
    QString chooseFirstCategory() const
    {
        // The list is read only after focusing the box, because entering it is what fills it.
        category()->setFocus();
        const QString first = category()->itemText(0);
        pick(category(), first);
        // Picking a category moves the focus to the amount box, as
        // choosingACategoryMovesToTheAmount checks.
        return category()->currentText();
    }

    // Steps through the list with the arrow keys until text is chosen.
    static void pick(QComboBox *box, const QString &text)
    {
        const int target = box->findText(text);
        QVERIFY(target >= 0);
        // The step limit keeps the loop finite if a key does not move the index. For example, from
        // index -1 to a target of 2, three Down keys arrive and the loop stops. A failing QVERIFY
        // or QCOMPARE_EQ here returns from pick only.
        for (int step = 0; step < 2 * box->count() + 2 && box->currentIndex() != target; ++step)
            QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE_EQ(box->currentText(), text);
    }

    void typeAmount(const QString &text) const
    {
        amount()->setFocus();
        // Real key clicks, so the text passes through the amount box's key filter.
        QTest::keyClicks(amount(), text);
    }

    QStringList items() const
    {
        QStringList all;
        for (int i = 0; i < category()->count(); ++i)
            all << category()->itemText(i);
        return all;
    }

    QList<QStringList> records() const
    {
        // Read straight from the ledger file in the order date, direction, category, amount,
        // remark. This shows what was stored, independently of what the page displays.
        return testing::rows(folder.ledgerPath(), QStringLiteral("select 日期,方向,项目,金额,备注 from shouzhi"));
    }

    // An empty name when no widget has the focus.
    QString focused() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

    void record() const { QTest::mouseClick(control(*this, "Button13"), Qt::LeftButton); }

    // What the page shows, to tell that nothing changed.
    QStringList inputs() const
    {
        // The date is held as an ISO string, so two snapshots compare as plain string lists.
        return {date()->date().toString(Qt::ISODate), direction()->currentText(), category()->currentText(),
                amount()->text(), remark()->text()};
    }
};

// A character typed on a keyboard that has no key code for it, as most
// characters outside ASCII arrive.
class TypedText : public QTestEvent {
public:
    explicit TypedText(QString text) : text_(std::move(text)) {}
    void simulate(QWidget *w) override
    {
        // A key code of 0 with only text attached, so the widget must judge the character from its
        // text alone.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text_);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text_);
        QApplication::sendEvent(w, &release);
    }
    // Lets QTestEventList copy the event, which happens when the list is stored as test data and
    // fetched.
    QTestEvent *clone() const override { return new TypedText(*this); }

private:
    QString text_;
};

QStringList categoriesBySortNumber(const ProgramUnderTest &p, const QString &direction)
{
    QStringList names;
    // The category names of one direction ordered by 序号, the order the category box is expected to
    // list them in. The direction is bound as the parameter :d.
    for (const QStringList &row : testing::rows(p.folder.ledgerPath(),
                                                QStringLiteral("select 分类 from fenlei where 方向=:d order by 序号"),
                                                {{QStringLiteral("d"), direction}}))
        names << row[0];
    return names;
}

} // namespace

class EntryTest : public QObject {
    Q_OBJECT
private slots:
    void startsEmpty();
    void tabOrder();
    void amountKeyFilter_data();
    void amountKeyFilter();
    void enterMovesToTheRemark();
    void keypad_data();
    void keypad();
    void categoryListWithoutDirectionIsEmptyButShowsTheLinks();
    void changingDirectionEmptiesAndReloadsBySortNumber();
    void choosingACategoryMovesToTheAmount();
    void droppingTheListKeepsTheChoice();
    void droppedListShowsAtMostTenItems();
    void linkHoverColours_data();
    void linkHoverColours();
    void calculator();
    void missingFieldWarnsAndWritesNothing_data();
    void missingFieldWarnsAndWritesNothing();
    void recordsTrimmedValues_data();
    void recordsTrimmedValues();
    void checkBoxSilencesTheNotice();
    void longTextsAreKeptWhole();
    void refusedAmountKeepsEveryInput_data();
    void refusedAmountKeepsEveryInput();
    void anotherWriterMakesTheInsertFail();
};

void EntryTest::startsEmpty()
{
    EntryPage p;
    // Starts on today's date with no direction chosen and an empty category list, since the list
    // is filled only on entry.
    QCOMPARE(p.date()->date(), QDate::currentDate());
    QCOMPARE(p.direction()->currentIndex(), -1);
    QCOMPARE(p.direction()->currentText(), QString());
    QCOMPARE(p.category()->count(), 0);
    QVERIFY(!control<QCheckBox>(p, "CheckBox1")->isChecked());
    for (const char *hidden : {"Label19", "Label34", "GroupBox2"})
        QVERIFY2(!control(p, hidden)->isVisible(), hidden);
    QVERIFY(control(p, "TabSheet1")->isVisible());
}

void EntryTest::tabOrder()
{
    EntryPage p;
    QStringList order;
    QWidget *first = control(p, "DateTimePicker1");
    // Walks the focus chain from the date box and keeps only widgets on the entry tab or the
    // keypad group that take Tab focus. It stops when the chain wraps around or 30 names have been
    // collected.
    for (QWidget *w = first; order.size() < 30; w = w->nextInFocusChain()) {
        const QWidget *holder = w->parentWidget();
        const bool onPage = holder == control(p, "TabSheet1") || holder == control(p, "GroupBox1");
        if (onPage && (w->focusPolicy() & Qt::TabFocus))
            order << w->objectName();
        if (w->nextInFocusChain() == first)
            break;
    }
    QStringList expected = {"DateTimePicker1", "ComboBox2", "ComboBox1", "Edit1", "Edit2", "Button13"};
    // The keypad buttons Button1 to Button12 come in number order, then Button21 and the checkbox.
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("Button%1").arg(i);
    expected << "Button21" << "CheckBox1";
    QCOMPARE(order, expected);
}

void EntryTest::amountKeyFilter_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QTestEventList>("typed");
    QTest::addColumn<QString>("expected");
    // For characters that have no key code, sent as text only.
    auto typedText = [](const QString &text) {
        QTestEventList list;
        list.append(new TypedText(text));
        return list;
    };
    auto keys = [](const QString &text) {
        QTestEventList list;
        list.addKeyClicks(text);
        return list;
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTestEventList list;
        list.addKeyClick(k, m);
        return list;
    };
    // Home and then a point, so the second point would land before the one already there.
    QTestEventList pointAtStart = key(Qt::Key_Home);
    pointAtStart.addKeyClicks(QStringLiteral("."));
    // Home and then Shift+End selects all of 12.5. A typed point is still refused, even though it
    // would replace the only point.
    QTestEventList pointOverSelection = key(Qt::Key_Home);
    pointOverSelection.addKeyClick(Qt::Key_End, Qt::ShiftModifier);
    pointOverSelection.addKeyClicks(QStringLiteral("."));
    // Home and then Delete removes the first character: 125 becomes 25.
    QTestEventList deleteFirst = key(Qt::Key_Home);
    deleteFirst.addKeyClick(Qt::Key_Delete);

    QTest::newRow("point into empty box") << "" << keys(".") << ".";
    QTest::newRow("digits") << "" << keys("0123456789") << "0123456789";
    QTest::newRow("second point at the end") << "12.5" << keys(".") << "12.5";
    QTest::newRow("second point at the start") << "12.5" << pointAtStart << "12.5";
    QTest::newRow("point over a selection holding one") << "12.5" << pointOverSelection << "12.5";
    QTest::newRow("letters") << "12" << keys("aZ") << "12";
    QTest::newRow("blank") << "12" << keys(" ") << "12";
    QTest::newRow("minus sign") << "12" << keys("-") << "12";
    QTest::newRow("Chinese character") << "12" << typedText("元") << "12";
    QTest::newRow("full-width digit") << "12" << typedText("３") << "12";
    QTest::newRow("back-space") << "125" << key(Qt::Key_Backspace) << "12";
    QTest::newRow("Delete still edits") << "125" << deleteFirst << "25";
}

void EntryTest::amountKeyFilter()
{
    QFETCH(QString, start);
    QFETCH(QTestEventList, typed);
    QFETCH(QString, expected);
    EntryPage p;
    p.amount()->setFocus();
    // setText leaves the caret at the end, so typed keys go after the start text.
    p.amount()->setText(start);
    typed.simulate(p.amount());
    QCOMPARE(p.amount()->text(), expected);
}

void EntryTest::enterMovesToTheRemark()
{
    EntryPage p;
    p.typeAmount(QStringLiteral("7"));
    QTest::keyClick(p.amount(), Qt::Key_Return);
    QCOMPARE(p.focused(), QStringLiteral("Edit2"));
    QCOMPARE(p.amount()->text(), QStringLiteral("7"));
}

void EntryTest::keypad_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("pressed");
    QTest::addColumn<QString>("expected");
    // The keypad lets a second point through, unlike typing. ← removes the last character, and on
    // an empty box it leaves the box empty.
    QTest::newRow("points are not filtered") << "" << QStringList{"1", ".", "5", ".", "2"} << "1.5.2";
    QTest::newRow("back twice") << "" << QStringList{"1", ".", "5", ".", "2", "←"} << "1.5.";
    QTest::newRow("back twice more") << "" << QStringList{"1", ".", "5", ".", "2", "←", "←"} << "1.5";
    QTest::newRow("back on empty") << "" << QStringList{"←"} << "";
    QTest::newRow("every digit") << "" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}
                                 << "1234567890";
    // The caret is put at 0 below, yet the expected text has 3 at the end.
    QTest::newRow("appends after typed text") << "12" << QStringList{"3"} << "123";
}

void EntryTest::keypad()
{
    QFETCH(QString, start);
    QFETCH(QStringList, pressed);
    QFETCH(QString, expected);
    EntryPage p;
    p.amount()->setText(start);
    p.amount()->setCursorPosition(0);  // the keypad appends wherever the caret is
    const auto keys = control<QGroupBox>(p, "GroupBox1")->findChildren<QPushButton *>();
    for (const QString &caption : pressed) {
        auto key = std::find_if(keys.begin(), keys.end(), [&](QPushButton *b) { return b->text() == caption; });
        // Names the missing caption when no keypad button shows it.
        QVERIFY2(key != keys.end(), qPrintable(caption));
        QTest::mouseClick(*key, Qt::LeftButton);
    }
    QCOMPARE(p.amount()->text(), expected);
}

void EntryTest::categoryListWithoutDirectionIsEmptyButShowsTheLinks()
{
    EntryPage p;
    // With no direction chosen, entering the box loads nothing but still shows both links. Leaving
    // the box hides them again.
    p.category()->setFocus();
    QCOMPARE(p.category()->count(), 0);
    QVERIFY(control(p, "Label19")->isVisible());
    QVERIFY(control(p, "Label34")->isVisible());
    p.remark()->setFocus();
    QVERIFY(!control(p, "Label19")->isVisible());
    QVERIFY(!control(p, "Label34")->isVisible());
}

void EntryTest::changingDirectionEmptiesAndReloadsBySortNumber()
{
    EntryPage p;
    // Sort numbers, not the order of insertion, decide.
    testing::execute(p.folder.ledgerPath(), QStringLiteral("update fenlei set 序号=99 where 分类='工资'"));
    p.chooseDirection(QStringLiteral("支"));
    p.category()->setFocus();
    QCOMPARE(p.items(), categoriesBySortNumber(p, QStringLiteral("支")));
    QCOMPARE(p.category()->currentIndex(), -1);

    p.chooseDirection(QStringLiteral("收"));
    // Changing the direction empties the list until the box is entered again.
    QCOMPARE(p.category()->count(), 0);
    p.category()->setFocus();
    const QStringList income = categoriesBySortNumber(p, QStringLiteral("收"));
    QCOMPARE(p.items(), income);
    QCOMPARE(income.last(), QStringLiteral("工资"));
}

void EntryTest::choosingACategoryMovesToTheAmount()
{
    EntryPage p;
    p.chooseDirection(QStringLiteral("支"));
    const QString chosen = p.chooseFirstCategory();
    QCOMPARE(chosen, categoriesBySortNumber(p, QStringLiteral("支")).first());
    QCOMPARE(p.focused(), QStringLiteral("Edit1"));
    QVERIFY(!control(p, "Label19")->isVisible());
    QCOMPARE(p.category()->currentText(), chosen);

    // Entering again reloads the list and drops the choice.
    p.category()->setFocus();
    // Entering the box again leaves nothing chosen.
    QCOMPARE(p.category()->currentIndex(), -1);
}

void EntryTest::droppingTheListKeepsTheChoice()
{
    EntryPage p;
    p.chooseDirection(QStringLiteral("支"));
    p.category()->setFocus();
    p.category()->setCurrentIndex(2);
    p.category()->showPopup();
    // qWait(0) lets the popup's queued events run before the next step.
    QTest::qWait(0);
    p.category()->hidePopup();
    QTest::qWait(0);
    QCOMPARE(p.category()->currentIndex(), 2);
    // The focus is still in the box, so the link stays visible.
    QVERIFY(control(p, "Label19")->isVisible());
}

void EntryTest::droppedListShowsAtMostTenItems()
{
    EntryPage p;
    p.chooseDirection(QStringLiteral("支"));
    p.category()->setFocus();
    QCOMPARE_GT(p.category()->count(), 10);
    p.category()->showPopup();
    QTest::qWait(0);
    QAbstractItemView *list = p.category()->view();
    const int rowHeight = list->sizeHintForRow(0);
    // At most ten rows fit, with 2 px allowed for the frame. Because the list has more than ten
    // items, the scroll bar must have room to move.
    QCOMPARE_LE(list->viewport()->height(), 10 * rowHeight + 2);
    QCOMPARE_GT(list->verticalScrollBar()->maximum(), 0);
    p.category()->hidePopup();
}

void EntryTest::linkHoverColours_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("增删") << "Label19";
    QTest::newRow("升降") << "Label34";
}

void EntryTest::linkHoverColours()
{
    QFETCH(QString, link);
    EntryPage p;
    auto *label = control<ui::LinkLabel>(p, link);
    QCOMPARE(label->fontColor(), kGrey);
    QEvent enter(QEvent::Enter);
    // An Enter event turns the link black; moving the mouse off turns it grey again.
    QApplication::sendEvent(label, &enter);
    QCOMPARE(label->fontColor(), QColor(Qt::black));
    recording::moveMouseOff(label);
    QCOMPARE(label->fontColor(), kGrey);
}

void EntryTest::calculator()
{
    EntryPage p;
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    // PATH points only at an empty temporary directory, so the first click finds nothing to start.
    qputenv("PATH", bin.path().toLocal8Bit());
    QTest::mouseClick(control(p, "Button21"), Qt::LeftButton);
    QVERIFY(p.shell.started.isEmpty());

    QFile fake(bin.filePath(QStringLiteral("galculator")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\n");
    fake.close();
    // The fake galculator is an owner-executable shell script, so the second click finds it
    // through PATH.
    fake.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    QTest::mouseClick(control(p, "Button21"), Qt::LeftButton);
    // PATH is restored before the comparisons that follow.
    qputenv("PATH", path);
    QCOMPARE(p.shell.started, QStringList{fake.fileName()});
    // No message box appears in either case.
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void EntryTest::missingFieldWarnsAndWritesNothing_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("category") << "category";
    QTest::newRow("direction") << "direction";
    QTest::newRow("amount") << "amount";
}

void EntryTest::missingFieldWarnsAndWritesNothing()
{
    QFETCH(QString, missing);
    EntryPage p;
    p.chooseDirection(QStringLiteral("支"));
    p.chooseFirstCategory();
    // All three fields are filled first and then one is blanked, so each row tests exactly one
    // missing field. Setting the index to -1 empties a combo box.
    if (missing != QLatin1String("amount"))
        p.typeAmount(QStringLiteral("5"));
    if (missing == QLatin1String("category"))
        p.category()->setCurrentIndex(-1);
    if (missing == QLatin1String("direction"))
        p.direction()->setCurrentIndex(-1);
    const QStringList before = p.inputs();

    p.record();

    QCOMPARE(p.dialogs.boxes.size(), 1);
    const ui::Box &box = p.dialogs.boxes[0];
    QCOMPARE(box.kind, ui::Box::Kind::System);
    QCOMPARE(box.caption, QStringLiteral("警告"));
    QCOMPARE(box.text, kMissing);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    // A system box with no icon and only an OK button.
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(p.records().isEmpty());
    // The page keeps every input, so the user can complete the record and try again.
    QCOMPARE(p.inputs(), before);
}

void EntryTest::recordsTrimmedValues_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("storedAmount");
    QTest::addColumn<QString>("storedRemark");
    // The remark is trimmed and stored. The amount is stored as a number: .5 becomes 0.5 and
    // 2000.00 becomes 2000. Quotes in the remark are kept as typed.
    QTest::newRow("lunch") << "12.5" << " lunch " << "12.5" << "lunch";
    QTest::newRow("quotes stored as typed") << "3" << R"(it's "ok"')" << "3" << R"(it's "ok"')";
    QTest::newRow("blank remark") << ".5" << "   " << "0.5" << "";
    QTest::newRow("trailing zeros") << "2000.00" << "" << "2000" << "";
}

void EntryTest::recordsTrimmedValues()
{
    QFETCH(QString, amount);
    QFETCH(QString, remark);
    QFETCH(QString, storedAmount);
    QFETCH(QString, storedRemark);
    EntryPage p;
    // A fixed date, so the stored date is known.
    const QDate day(2024, 3, 7);
    p.date()->setDate(day);
    p.chooseDirection(QStringLiteral("支"));
    const QString category = p.chooseFirstCategory();
    p.typeAmount(amount);
    p.remark()->setFocus();
    QTest::keyClicks(p.remark(), remark);

    p.record();

    QCOMPARE(p.records(),
             (QList<QStringList>{{"2024-03-07", "支", category, storedAmount, storedRemark}}));
    QCOMPARE(p.dialogs.texts(), QStringList{kRecorded});
    QCOMPARE(p.dialogs.boxes[0].kind, ui::Box::Kind::Plain);
    // Ready for the next record, on the same day.
    QCOMPARE(p.date()->date(), day);
    QCOMPARE(p.direction()->currentIndex(), -1);
    QCOMPARE(p.category()->count(), 0);
    QCOMPARE(p.amount()->text(), QString());
    QCOMPARE(p.remark()->text(), QString());
}

void EntryTest::checkBoxSilencesTheNotice()
{
    EntryPage p;
    // With CheckBox1 checked the record is written with no notice, and the amount is still
    // cleared.
    QTest::mouseClick(control(p, "CheckBox1"), Qt::LeftButton);
    p.chooseDirection(QStringLiteral("收"));
    p.chooseFirstCategory();
    p.typeAmount(QStringLiteral("100"));
    p.record();
    QCOMPARE(p.records().size(), 1);
    QVERIFY(p.dialogs.boxes.isEmpty());
    QCOMPARE(p.amount()->text(), QString());
}

// Past the one-line box's default limit of 32,767 characters nothing is cut.
void EntryTest::longTextsAreKeptWhole()
{
    EntryPage p;
    // 39990 characters plus 10 digits make 40000, which is more than the default limit. The text
    // is pasted from the clipboard rather than typed.
    const QString remark = QString(39990, QChar(u'备')) + QStringLiteral("0123456789");
    p.chooseDirection(QStringLiteral("收"));
    const QString category = p.chooseFirstCategory();
    p.typeAmount(QStringLiteral("8"));
    QGuiApplication::clipboard()->setText(remark);
    p.remark()->setFocus();
    QTest::keyClick(p.remark(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(p.remark()->text().size(), 40000);
    p.record();
    QCOMPARE(p.dialogs.texts(), QStringList{kRecorded});
    QCOMPARE(p.records().value(0).value(4), remark);

    // The search and password boxes keep what was typed as well.
    for (const char *box : {"Edit3", "Edit4", "Edit5", "Edit6", "Edit7"}) {
        control<QLineEdit>(p, box)->setText(remark);
        QVERIFY2(control<QLineEdit>(p, box)->text() == remark, box);
    }
}

void EntryTest::refusedAmountKeepsEveryInput_data()
{
    QTest::addColumn<QStringList>("pressed");
    // Both amounts come from the keypad, which does not filter points, so they reach the record
    // button.
    QTest::newRow("lone point") << QStringList{"."};
    QTest::newRow("two points") << QStringList{"1", ".", "2", ".", "3"};
}

void EntryTest::refusedAmountKeepsEveryInput()
{
    QFETCH(QStringList, pressed);
    EntryPage p;
    p.date()->setDate(QDate(2024, 5, 1));
    p.chooseDirection(QStringLiteral("支"));
    p.chooseFirstCategory();
    const auto keys = control<QGroupBox>(p, "GroupBox1")->findChildren<QPushButton *>();
    // Clicks every keypad button whose caption matches.
    for (const QString &caption : pressed)
        for (QPushButton *key : keys)
            if (key->text() == caption)
                QTest::mouseClick(key, Qt::LeftButton);
    p.remark()->setText(QStringLiteral("taxi"));
    const QStringList before = p.inputs();

    p.record();

    QCOMPARE(p.dialogs.boxes.size(), 1);
    // An error box this time, not the system warning used for missing fields.
    QCOMPARE(p.dialogs.boxes[0].kind, ui::Box::Kind::Error);
    QVERIFY(p.records().isEmpty());
    QCOMPARE(p.inputs(), before);
}

// Another program in the middle of a write: the insert waits the busy time
// out, then shows the error; nothing is written and every input stays.
void EntryTest::anotherWriterMakesTheInsertFail()
{
    EntryPage p;
    // Shortens the program's busy wait to 200 ms, so the failing insert returns quickly.
    DataModule2->ADOConnection1.executeScript(QStringLiteral("PRAGMA busy_timeout = 200"));
    p.date()->setDate(QDate(2024, 5, 1));
    p.chooseDirection(QStringLiteral("支"));
    p.chooseFirstCategory();
    p.typeAmount(QStringLiteral("12.5"));
    p.remark()->setText(QStringLiteral("taxi"));
    const QStringList before = p.inputs();
    store::Connection other(QStringLiteral("other"));
    // A second connection to the same ledger file, opened with the same database password.
    other.open(p.folder.ledgerPath(), store::databasePassword());
    {
        store::Connection::Transaction writing(other);
        // The record runs while the other connection's Transaction is alive. The Transaction ends
        // at the closing brace, before the checks.
        p.record();
    }
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(p.dialogs.boxes[0].kind, ui::Box::Kind::Error);
    // The box text must mention locked; on failure the actual text is printed.
    QVERIFY2(p.dialogs.boxes[0].text.contains(QStringLiteral("locked")), qPrintable(p.dialogs.boxes[0].text));
    QVERIFY(p.records().isEmpty());
    QCOMPARE(p.inputs(), before);
}

QLV_GUI_TEST_MAIN(EntryTest)
#include "entry_test.moc"
