// Start-up, the main window's pages and links, the error display, login and
// password change.
#include "harness.h"
#include "Unit1.h"
#include "Unit3.h"

#include "datamodule.h"
#include "error.h"
#include "events.h"
#include "guard.h"
#include "pagecontrol.h"
#include "password.h"
#include "linklabel.h"
#include "statements.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testing::ProgramUnderTest;
using testing::child;

namespace {

// The main page control, whose tabs the checks below read.
ui::PageControl *pages(const ProgramUnderTest &p) { return child<ui::PageControl>(p, "PageControl1"); }

// Only tabs shown in the tab bar are listed, in their index order.
QStringList visibleTabs(const ProgramUnderTest &p)
{
    QStringList tabs;
    for (int i = 0; i < pages(p)->count(); ++i)
        if (pages(p)->isTabVisible(i))
            tabs << pages(p)->tabText(i);
    return tabs;
}

void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

const QStringList kWorkingTabs = {QStringLiteral("收支录入"), QStringLiteral("查询维护"),
                                  QStringLiteral("统计报表"), QStringLiteral("系统维护")};
const QString kWrongPassword = QStringLiteral("你输入的密码有误，请重新输入！");
const QString kChanged = QStringLiteral("你已成功更改系统登录密码!请牢记你的新密码。");
const QString kChangeFailed =
    QStringLiteral("你更改系统登录密码失败!请检查原密码是否正确、两次输入的新密码是否一致！");

// Being logged in means exactly the four working tabs show, in order, and the login tab is hidden.
bool loggedIn(const ProgramUnderTest &p) { return visibleTabs(p) == kWorkingTabs; }

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheThreeObjectsInOrder();
    void startUpFailures_data();
    void startUpFailures();
    void onlyTheLoginPageBeforeLogin();
    void loginOpensTheWorkingPages();
    void showPageBringsHiddenAndNestedPagesForward();
    void backLinks();
    void errorDisplayAddsAFullStop_data();
    void errorDisplayAddsAFullStop();
    void failingHandlerLeavesTheProgramRunning();
    void login_data();
    void login();
    void passwordChange_data();
    void passwordChange();
    void changedPasswordIsStoredAsAHash();
};

void ShellTest::startsWithTheThreeObjectsInOrder()
{
    // The argument is the stored login password, the one that p.login takes in the tests below.
    ProgramUnderTest p(QStringLiteral("pw"));
    QVERIFY(p.started);
    // The global pointers refer to the objects the program owns, in the order they were created.
    QCOMPARE(Form1, p.program.form1.get());
    QCOMPARE(DataModule2, p.program.dataModule.get());
    QCOMPARE(Form3, p.program.form3.get());
    QVERIFY(!Form3->isVisible());
    QCOMPARE(p.program.form1->windowTitle(),
             QStringLiteral("QelvoV4.0       一款简单实用的家庭流水账(财务)速记软件"));
    QCOMPARE(ui::applicationTitle(), QStringLiteral("Qelvo-家庭流水账(财务)速记软件"));
    QVERIFY(DataModule2->ADOQuery_chaxun.isOpen());
    QVERIFY(DataModule2->ADOQuery_chushijine.isOpen());
    // The second connection is not opened at start.
    QVERIFY(!DataModule2->ADOConnection2.connected());
    // The entry date is today from window creation on.
    QCOMPARE(child<QDateEdit>(p, "DateTimePicker1")->date(), QDate::currentDate());
}

void ShellTest::startUpFailures_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::newRow("no ledger") << "missing";
    QTest::newRow("wrong database password") << "password";
    QTest::newRow("table shouzhi missing") << "table";
    QTest::newRow("amount column of type text") << "column";
}

void ShellTest::startUpFailures()
{
    QFETCH(QString, breakage);
    testing::LedgerFolder folder;
    if (breakage == QLatin1String("missing"))
        QFile::remove(folder.ledgerPath());
    if (breakage == QLatin1String("table"))
        testing::execute(folder.ledgerPath(), QStringLiteral("drop table shouzhi"));
    if (breakage == QLatin1String("password"))
        qputenv("QLV_DB_PASSWORD", "not the key");
    if (breakage == QLatin1String("column")) {
        QString schema = store::sql::createSchema();
        const QString amount = QStringLiteral("    金额 integer,\n    备注 text,");
        // This check confirms the replaced text exists, so the row really tests a text-typed
        // amount column.
        QVERIFY(schema.contains(amount));
        testing::writeLedgerFromSchema(folder.ledgerPath(),
                                       schema.replace(amount, QStringLiteral("    金额 text,\n    备注 text,")));
    }
    // The ledger's bytes are taken before start to prove that the failed start writes nothing into
    // it.
    QFile ledger(folder.ledgerPath());
    const QByteArray bytes = ledger.open(QIODevice::ReadOnly) ? ledger.readAll() : QByteArray();
    ledger.close();
    testing::ScriptedDialogs dialogs;
    app::Program program;
    const bool started = program.start();
    qunsetenv("QLV_DB_PASSWORD");

    QVERIFY(!started);
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].caption, QStringLiteral("Application Error"));
    QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Critical);
    QVERIFY2(dialogs.boxes[0].text.startsWith(QStringLiteral("数据库错误: ")), qPrintable(dialogs.boxes[0].text));
    // The message names either the ledger file or the table.
    QVERIFY2(dialogs.boxes[0].text.contains(QStringLiteral("qlv.dll"))
                 || dialogs.boxes[0].text.contains(QStringLiteral("shouzhi")),
             qPrintable(dialogs.boxes[0].text));
    if (breakage == QLatin1String("column"))
        QVERIFY2(dialogs.boxes[0].text.contains(QStringLiteral("数据表 shouzhi 的列 金额 类型为 text")),
                 qPrintable(dialogs.boxes[0].text));
    // After a failed start, the main window exists but stays hidden, the second form is never
    // made, and the data module is gone.
    QVERIFY(program.form1 && !program.form1->isVisible());
    QVERIFY(!program.form3);
    QVERIFY(!DataModule2);
    // Nothing was created in the folder's place.
    QCOMPARE(QFile::exists(folder.ledgerPath()), breakage != QLatin1String("missing"));
    // Where a ledger exists, its content is unchanged; in the missing case, open fails and this is
    // skipped.
    if (ledger.open(QIODevice::ReadOnly))
        QCOMPARE(ledger.readAll(), bytes);
}

void ShellTest::onlyTheLoginPageBeforeLogin()
{
    ProgramUnderTest p;
    QCOMPARE(visibleTabs(p), QStringList{QStringLiteral("系统登录")});
    QCOMPARE(pages(p)->activePage(), child(p, "TabSheet4"));
    QVERIFY(!child(p, "Panel1")->isVisible());
    // Focus starts in the password box.
    QCOMPARE(QApplication::focusWidget(), child(p, "Edit3"));
    QCOMPARE(child<ui::PageControl>(p, "PageControl2")->activePage(), child(p, "TabSheet11"));
}

void ShellTest::loginOpensTheWorkingPages()
{
    ProgramUnderTest p(QStringLiteral("pw"));
    p.login(QStringLiteral("pw"));
    QVERIFY(p.dialogs.boxes.isEmpty());
    QCOMPARE(visibleTabs(p), kWorkingTabs);
    QCOMPARE(pages(p)->activePage(), child(p, "TabSheet1"));
    // After login, a tab is marked as the current one.
    QVERIFY(!pages(p)->noTabMarked());
    QVERIFY(child(p, "Panel1")->isVisible());
    QVERIFY(!child(p, "Edit3")->isVisible());
    QVERIFY(!child(p, "Button16")->isVisible());
}

void ShellTest::showPageBringsHiddenAndNestedPagesForward()
{
    ProgramUnderTest p;
    p.login();
    // TabSheet10 has no visible tab, yet showPage makes it current with no tab marked.
    ui::showPage(child(p, "TabSheet10"));
    QCOMPARE(pages(p)->activePage(), child(p, "TabSheet10"));
    QVERIFY(pages(p)->noTabMarked());
    QVERIFY(child(p, "TabSheet10")->isVisible());

    // TabSheet7 lies inside PageControl2 on TabSheet5, so both levels switch.
    ui::showPage(child(p, "TabSheet7"));
    QCOMPARE(pages(p)->activePage(), child(p, "TabSheet5"));
    QCOMPARE(child<ui::PageControl>(p, "PageControl2")->activePage(), child(p, "TabSheet7"));
    QVERIFY(!pages(p)->noTabMarked());
    QVERIFY(child(p, "TabSheet7")->isVisible());

    // A page's on-show action runs when it comes to the front this way.
    int shown = 0;
    // Counts the show events of the query page to prove that showPage delivers one.
    ui::onEvent(child(p, "TabSheet2"), QEvent::Show, [&](QEvent *) { ++shown; });
    ui::showPage(child(p, "TabSheet2"));
    QCOMPARE(shown, 1);
}

void ShellTest::backLinks()
{
    ProgramUnderTest p;
    p.login();
    auto *maintenance = child<ui::PageControl>(p, "PageControl2");
    QWidget *label22 = child(p, "Label22");
    QWidget *label33 = child(p, "Label33");

    // Through the tab, the ordering sub-page shows its back link until its first use.
    ui::showPage(child(p, "TabSheet12"));
    QVERIFY(label33->isVisible());
    // Clicking the back link returns to the entry page, and the link is then hidden on the next
    // visit.
    click(label33);
    QCOMPARE(pages(p)->activePage(), child(p, "TabSheet1"));
    ui::showPage(child(p, "TabSheet12"));
    QVERIFY(!label33->isVisible());

    // The maintenance sub-page shows its back link only after "增删".
    ui::showPage(child(p, "TabSheet9"));
    QVERIFY(!label22->isVisible());
    ui::showPage(child(p, "TabSheet1"));
    click(child(p, "Label19"));
    QCOMPARE(pages(p)->activePage(), child(p, "TabSheet5"));
    QCOMPARE(maintenance->activePage(), child(p, "TabSheet9"));
    QVERIFY(label22->isVisible());
    click(label22);
    QCOMPARE(pages(p)->activePage(), child(p, "TabSheet1"));
    QVERIFY(!label22->isVisible());

    click(child(p, "Label34"));
    QCOMPARE(maintenance->activePage(), child(p, "TabSheet12"));
    QVERIFY(label33->isVisible());
}

void ShellTest::errorDisplayAddsAFullStop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A stop is added unless the text ends in a full stop, ! or ). An empty text stays empty.
    QTest::newRow("plain") << "no such table" << "no such table.";
    QTest::newRow("ends in a stop") << "done." << "done.";
    QTest::newRow("ends in !") << "wrong!" << "wrong!";
    QTest::newRow("ends in )") << "failed (2)" << "failed (2)";
    QTest::newRow("ends in /") << "a/" << "a/.";
    QTest::newRow("Chinese") << "出错" << "出错.";
    QTest::newRow("empty") << "" << "";
}

void ShellTest::errorDisplayAddsAFullStop()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    testing::ScriptedDialogs dialogs;
    // guarded catches the store error and shows it in one critical box with only OK.
    ui::guarded([&] { throw store::Error(text); });
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].text, shown);
    QCOMPARE(dialogs.boxes[0].caption, QString::fromUtf8(app::kApplicationTitle));
    QCOMPARE(dialogs.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(dialogs.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void ShellTest::failingHandlerLeavesTheProgramRunning()
{
    ProgramUnderTest p(QStringLiteral("pw"));
    // Dropping the password table makes the login handler throw.
    testing::execute(p.folder.ledgerPath(), QStringLiteral("drop table userpwd"));
    auto *box = child<QLineEdit>(p, "Edit3");
    box->setText(QStringLiteral("pw"));
    click(child(p, "Button16"));
    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(p.dialogs.boxes[0].kind, ui::Box::Kind::Error);
    QVERIFY(p.dialogs.boxes[0].text.contains(QStringLiteral("userpwd")));
    // The handler stopped at the failure: the box keeps its text.
    QCOMPARE(box->text(), QStringLiteral("pw"));
    // A second click shows a second box, so the handler is still connected and the window still
    // open.
    click(child(p, "Button16"));
    QCOMPARE(p.dialogs.boxes.size(), 2);
    QVERIFY(p.program.form1->isVisible());
}

void ShellTest::login_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("succeeds");
    // The columns are the setup, the text typed, whether Return or the button submits, and the
    // result. A setup starting with = arranges the table; any other setup is the stored password.
    QTest::newRow("right password, button") << "Secret pw" << "Secret pw" << false << true;
    QTest::newRow("right password, Enter") << "Secret pw" << "Secret pw" << true << true;
    QTest::newRow("other letter case") << "Secret pw" << "secret pw" << false << false;
    // The comparison is exact: letter case and a trailing blank both fail.
    QTest::newRow("trailing blank") << "Secret pw" << "Secret pw " << true << false;
    QTest::newRow("empty against stored empty") << "" << "" << false << true;
    QTest::newRow("empty against a password") << "Secret pw" << "" << false << false;
    QTest::newRow("null pwd") << "=null" << "" << false << false;
    QTest::newRow("no row") << "=none" << "" << false << false;
    // With two rows, only the first row's password is accepted.
    QTest::newRow("two rows, first counts") << "=two" << "first" << false << true;
    QTest::newRow("two rows, second ignored") << "=two" << "second" << false << false;
}

void ShellTest::login()
{
    QFETCH(QString, setup);
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(bool, succeeds);
    // Special setups start with an empty password, and the statements below then change the table.
    ProgramUnderTest p(setup.startsWith(u'=') ? QString() : setup);
    const QString ledger = p.folder.ledgerPath();
    if (setup == QLatin1String("=null"))
        testing::execute(ledger, QStringLiteral("update userpwd set pwd=null"));
    if (setup == QLatin1String("=none"))
        testing::execute(ledger, QStringLiteral("delete from userpwd"));
    if (setup == QLatin1String("=two")) {
        // Passwords are stored as hashes, so the rows are written through hashPassword.
        testing::execute(ledger, QStringLiteral("update userpwd set pwd=:pwd"),
                         {{QStringLiteral("pwd"), store::hashPassword(QStringLiteral("first"))}});
        testing::execute(ledger, QStringLiteral("insert into userpwd(pwd) values(:pwd)"),
                         {{QStringLiteral("pwd"), store::hashPassword(QStringLiteral("second"))}});
    }
    auto *box = child<QLineEdit>(p, "Edit3");
    box->setFocus();
    box->setText(typed);
    // Return submits even with Shift held.
    if (byEnter)
        QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    else
        click(child(p, "Button16"));

    QCOMPARE(loggedIn(p), succeeds);
    // The box is cleared after every attempt, right or wrong.
    QCOMPARE(box->text(), QString());
    if (succeeds) {
        QVERIFY(p.dialogs.boxes.isEmpty());
    } else {
        QCOMPARE(p.dialogs.boxes.size(), 1);
        QCOMPARE(p.dialogs.boxes[0].caption, QStringLiteral("警告"));
        QCOMPARE(p.dialogs.boxes[0].text, kWrongPassword);
        QCOMPARE(p.dialogs.boxes[0].icon, QMessageBox::NoIcon);
        QCOMPARE(p.dialogs.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

void ShellTest::passwordChange_data()
{
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newTyped");
    QTest::addColumn<QString>("repeatTyped");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QString>("loginWith");  // succeeds after the change
    QTest::addColumn<QString>("refusedWith"); // fails after the change
    // The columns are the three boxes' texts, whether the change happens, and one password that
    // must then log in and one that must fail.
    QTest::newRow("changed") << "old" << "new" << "new" << true << "new" << "old";
    QTest::newRow("repeat differs by one character") << "old" << "new1" << "new2" << false << "old" << "new1";
    // The old password is compared case-sensitively.
    QTest::newRow("wrong old password") << "Old" << "new" << "new" << false << "old" << "new";
    // Blanks around the new password are dropped, so new logs in and " new " does not.
    QTest::newRow("blanks around the new password") << "old" << " new " << " new " << true << "new" << " new ";
    QTest::newRow("empty new password") << "old" << "" << "" << true << "" << "old";
}

void ShellTest::passwordChange()
{
    QFETCH(QString, oldTyped);
    QFETCH(QString, newTyped);
    QFETCH(QString, repeatTyped);
    QFETCH(bool, changes);
    QFETCH(QString, loginWith);
    QFETCH(QString, refusedWith);
    ProgramUnderTest p(QStringLiteral("old"));
    // A second row must change as well.
    testing::execute(p.folder.ledgerPath(), QStringLiteral("insert into userpwd select pwd from userpwd"));
    p.login(QStringLiteral("old"));
    QVERIFY(loggedIn(p));
    ui::showPage(child(p, "TabSheet6"));
    child<QLineEdit>(p, "Edit4")->setText(oldTyped);
    child<QLineEdit>(p, "Edit5")->setText(newTyped);
    child<QLineEdit>(p, "Edit6")->setText(repeatTyped);
    click(child(p, "Button17"));

    QCOMPARE(p.dialogs.boxes.size(), 1);
    QCOMPARE(p.dialogs.boxes[0].caption, QStringLiteral("提示"));
    QCOMPARE(p.dialogs.boxes[0].text, changes ? kChanged : kChangeFailed);
    for (const char *name : {"Edit4", "Edit5", "Edit6"})
        QCOMPARE(child<QLineEdit>(p, name)->text(), QString());

    const auto stored = testing::rows(p.folder.ledgerPath(), QStringLiteral("select pwd from userpwd"));
    // Both rows are checked: each must accept loginWith and refuse refusedWith.
    QCOMPARE(stored.size(), 2);
    for (const QStringList &row : stored) {
        QVERIFY(store::verifyPassword(row[0], loginWith));
        QVERIFY(!store::verifyPassword(row[0], refusedWith));
    }
}

void ShellTest::changedPasswordIsStoredAsAHash()
{
    ProgramUnderTest p;
    p.login();
    ui::showPage(child(p, "TabSheet6"));
    for (const char *name : {"Edit5", "Edit6"})
        child<QLineEdit>(p, name)->setText(QStringLiteral("geheim"));
    click(child(p, "Button17"));
    const auto stored = testing::rows(p.folder.ledgerPath(), QStringLiteral("select pwd from userpwd"));
    // The stored value is an Argon2id hash string, not the typed text.
    QVERIFY(stored[0][0].startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!stored[0][0].contains(QStringLiteral("geheim")));
    // The boxes show stars and take their tab order from the bottom up.
    QCOMPARE(child<QLineEdit>(p, "Edit4")->echoMode(), QLineEdit::Password);
    // The focus chain runs Edit6, Edit5, Edit4 and then the button.
    QCOMPARE(child(p, "Edit6")->nextInFocusChain(), child(p, "Edit5"));
    QCOMPARE(child(p, "Edit5")->nextInFocusChain(), child(p, "Edit4"));
    QCOMPARE(child(p, "Edit4")->nextInFocusChain(), child(p, "Button17"));
}

QLV_GUI_TEST_MAIN(ShellTest)

#include "shell_test.moc"
