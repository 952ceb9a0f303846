// The opening balance: loading at first showing, saving, and what the balance
// summary makes of it.
#include "recording_helpers.h"

#include "dates.h"
#include "datamodule.h"
#include "program.h"

using recording::control;
using recording::openingBalanceRow;
using recording::textOf;
using testing::ProgramUnderTest;

namespace {

// Expected text of the notice after a successful save. A refused save must not record it among the
// dialog texts.
const QString kSaved = QStringLiteral("你已经成功更新初始金额！");

// Each helper looks up one control of the opening-balance sub-page by object name, so the checks
// read the widgets and not the stored row.
QDateEdit *startDate(const ProgramUnderTest &p) { return control<QDateEdit>(p, "DateTimePicker2"); }
QLineEdit *amount(const ProgramUnderTest &p) { return control<QLineEdit>(p, "Edit8"); }
QPlainTextEdit *remark(const ProgramUnderTest &p) { return control<QPlainTextEdit>(p, "Memo1"); }

// The program started on a ledger whose opening balance row was changed first.
struct StartedOn {
    // The change runs against the ledger file before program.start, so the first load already
    // meets the altered row. Showing and activating form1, then a zero wait, lets the load at
    // first showing and the focus move finish before the test looks.
    explicit StartedOn(const QString &change)
    {
        testing::execute(folder.ledgerPath(), change);
        program.start();
        program.form1->show();
        QApplication::setActiveWindow(program.form1.get());
        QTest::qWait(0);
    }
    // Searches form1's descendants for the Latin-1 object name. It returns null when no child of
    // type T has that name.
    template <typename T = QWidget> T *find(const char *name) const
    {
        return program.form1->findChild<T *>(QString::fromLatin1(name));
    }

    // Declared before program, so these are constructed before it and destroyed after it. The
    // scripted dialogs record every box the program raises.
    testing::LedgerFolder folder;
    testing::ScriptedDialogs dialogs;
    testing::ScriptedShell shell;
    app::Program program;
};

} // namespace

class OpeningTest : public QObject {
    Q_OBJECT
private slots:
    void loadsTheStoredRowAtFirstShowing();
    void loadStopsAtAValueThatCannotBeConverted_data();
    void loadStopsAtAValueThatCannotBeConverted();
    void saveThenHoverShowsTheNewFigures();
    void savesTrimmedValues();
    void refusedAmountKeepsTheStoredRow_data();
    void refusedAmountKeepsTheStoredRow();
};

// With the stored default row, the sub-page shows today's date, "0" and the default remark.
// Label42 shows the short date including the year, and focus ends in the password box Edit3.
void OpeningTest::loadsTheStoredRowAtFirstShowing()
{
    ProgramUnderTest p;
    const QDate today = QDate::currentDate();
    QCOMPARE(startDate(p)->date(), today);
    QCOMPARE(amount(p)->text(), QStringLiteral("0"));
    QCOMPARE(remark(p)->toPlainText(), QStringLiteral("记账开始时的余额"));
    QCOMPARE(textOf(p, "Label42"), store::toShortDate(today));
    QVERIFY(textOf(p, "Label42").contains(QString::number(today.year())));
    QCOMPARE(startDate(p)->displayFormat(), store::shortDateFormat());
    QCOMPARE(QApplication::focusWidget(), control(p, "Edit3"));
}

void OpeningTest::loadStopsAtAValueThatCannotBeConverted_data()
{
    // change is SQL run before start. fails says whether one error box is expected. amountShown is
    // the text Edit8 must hold when the load ends.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("amountShown");
    // Together the rows imply the load order date, amount, remark. A null date or a missing row
    // stops the load before the amount, so Edit8 stays empty. A null remark stops it after the
    // amount, so Edit8 shows 0. An empty remark and a null amount load without a box, and the null
    // amount shows as empty text.
    QTest::newRow("remark without value") << "update chushijine set 备注信息=null" << true << "0";
    QTest::newRow("start date without value") << "update chushijine set 日期=null" << true << "";
    QTest::newRow("no row") << "delete from chushijine" << true << "";
    QTest::newRow("empty remark") << "update chushijine set 备注信息=''" << false << "0";
    QTest::newRow("amount without value") << "update chushijine set 初始金额=null" << false << "";
}

void OpeningTest::loadStopsAtAValueThatCannotBeConverted()
{
    QFETCH(QString, change);
    QFETCH(bool, fails);
    QFETCH(QString, amountShown);
    StartedOn p(change);
    QVERIFY(p.program.form1->isVisible());
    auto *password = p.find<QLineEdit>("Edit3");
    // A failed load raises exactly one box, and it is an error box. A load that succeeds raises
    // none.
    QCOMPARE(p.dialogs.boxes.size(), fails ? 1 : 0);
    if (fails)
        QCOMPARE(p.dialogs.boxes[0].kind, ui::Box::Kind::Error);
    // The start date text is loaded last.
    QCOMPARE(p.find<QLabel>("Label42")->text().isEmpty(), fails);
    QCOMPARE(p.find<QLineEdit>("Edit8")->text(), amountShown);
    // Focus reaches the password box only when the load runs to its end.
    QCOMPARE(QApplication::focusWidget() == password, !fails);

    // After a failed load, clicking Button16 with an empty password box still brings TabSheet1
    // forward.
    password->setText(QString());
    QTest::mouseClick(p.find("Button16"), Qt::LeftButton);
    QVERIFY(p.find("TabSheet1")->isVisible());
}

void OpeningTest::saveThenHoverShowsTheNewFigures()
{
    ProgramUnderTest p;
    p.login();
    // Three records: +40 before the later start date, -15 on it and +1.5 after it.
    recording::addRecord(p, QStringLiteral("2024-03-02"), QStringLiteral("收"), QStringLiteral("40"));
    recording::addRecord(p, QStringLiteral("2024-03-03"), QStringLiteral("支"), QStringLiteral("15"));
    recording::addRecord(p, QStringLiteral("2024-03-04"), QStringLiteral("收"), QStringLiteral("1.5"));
    recording::hoverBalanceLink(p);
    // With no opening balance saved yet, the summary starts at 0.
    QCOMPARE(textOf(p, "Label37"), QStringLiteral("当前余额\n0元"));

    const QDate start(2024, 3, 3);
    // The new start date, 2024-03-03, falls on the day of the 15 expense.
    recording::saveOpeningBalance(p, start, QStringLiteral("500"), QStringLiteral("家里的钱"));

    QCOMPARE(p.dialogs.texts(), QStringList{kSaved});
    QCOMPARE(p.dialogs.boxes[0].kind, ui::Box::Kind::Plain);
    // The stored row holds the ISO date, the amount and the remark as given.
    QCOMPARE(openingBalanceRow(p), (QStringList{"2024-03-03", "500", "家里的钱"}));
    QCOMPARE(textOf(p, "Label42"), store::toShortDate(start));
    recording::hoverBalanceLink(p);
    // Only the record after the start date is counted: 500 + 1.5 = 501.5. The 40 before the start
    // date and the 15 on it are left out, and Label32 is empty.
    QCOMPARE(textOf(p, "Label38"), QStringLiteral("500"));
    QCOMPARE(textOf(p, "Label36"), QStringLiteral("1.5"));
    QCOMPARE(textOf(p, "Label32"), QString());
    QCOMPARE(textOf(p, "Label37"), QStringLiteral("当前余额\n501.5元"));
}

void OpeningTest::savesTrimmedValues()
{
    ProgramUnderTest p;
    p.login();
    // Blanks around the amount and blank lines around the remark are dropped on save. The blank
    // line inside the remark is kept.
    const QString typedAmount = QStringLiteral("  250.5 ");
    const QString typedRemark = QStringLiteral("\n\n  first line\n\nsecond line \n\n");
    recording::saveOpeningBalance(p, QDate(2023, 12, 31), typedAmount, typedRemark);

    QCOMPARE(openingBalanceRow(p), (QStringList{"2023-12-31", "250.5", "first line\n\nsecond line"}));
    // The sub-page keeps what was typed.
    QCOMPARE(amount(p)->text(), typedAmount);
    QCOMPARE(remark(p)->toPlainText(), typedRemark);
}

void OpeningTest::refusedAmountKeepsTheStoredRow_data()
{
    // Amounts the save must refuse: letters, an empty box and a number with two decimal points.
    QTest::addColumn<QString>("typed");
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("two points") << "1.2.3";
}

void OpeningTest::refusedAmountKeepsTheStoredRow()
{
    QFETCH(QString, typed);
    ProgramUnderTest p;
    p.login();
    // A valid first save fixes the stored row. The boxes are cleared afterwards, so only the
    // refusal is counted.
    recording::saveOpeningBalance(p, QDate(2024, 1, 1), QStringLiteral("300"));
    p.dialogs.boxes.clear();
    // An expense after the stored start date, used below for the balance.
    recording::addRecord(p, QStringLiteral("2024-06-01"), QStringLiteral("支"), QStringLiteral("20"));

    recording::saveOpeningBalance(p, QDate(2025, 1, 1), typed);

    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(p.dialogs.boxes[0].kind, ui::Box::Kind::Error);
    QVERIFY(!p.dialogs.texts().contains(kSaved));
    // The refused save leaves the stored row, the open query and Label42 as they were, while Edit8
    // keeps the refused text.
    QCOMPARE(openingBalanceRow(p), (QStringList{"2024-01-01", "300", ""}));
    QVERIFY(DataModule2->ADOQuery_chushijine.isOpen());
    QCOMPARE(textOf(p, "Label42"), store::toShortDate(QDate(2024, 1, 1)));
    QCOMPARE(amount(p)->text(), typed);

    // Hovering raises no further box. The balance comes from the stored row: 300 - 20 = 280.
    recording::hoverBalanceLink(p);
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(textOf(p, "Label37"), QStringLiteral("当前余额\n280元"));
}

QLV_GUI_TEST_MAIN(OpeningTest)

#include "opening_test.moc"
