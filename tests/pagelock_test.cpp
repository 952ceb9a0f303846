// Pages whose tab is hidden stay out of reach of every key, the wheel, a
// mnemonic and focus moves; before the login that keeps the ledger closed.
#include "harness.h"
#include "Unit1.h"

#include "pagecontrol.h"
#include "statements.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

using testing::ProgramUnderTest;
using testing::child;

namespace {

// The program's main page control. The moves under test act on its pages and its tab bar.
ui::PageControl *pages(const ProgramUnderTest &p) { return child<ui::PageControl>(p, "PageControl1"); }

// Maps the active page to its index and returns that tab's caption, so each check names the page a
// move has reached.
QString activeCaption(ui::PageControl *control)
{
    return control->tabText(control->indexOf(control->activePage()));
}

QWidget *focused() { return QApplication::focusWidget(); }

// Builds a wheel event at the widget's centre with only a vertical angle delta and sends it
// synchronously, so its effect is visible when this returns. In kMoves, -120 is one notch down and
// 120 one notch up.
void wheel(QWidget *widget, int angle)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// One way of moving about: a key to the focused control, or the wheel over the tab bar.
struct Move {
    // key and modifiers are used only while wheelAngle is 0. A nonzero angle makes perform use the
    // wheel instead. name labels a failing check.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    int wheelAngle = 0;
    const char *name = "";
};

// Both forms in which Ctrl+Shift+Tab can arrive are covered: Key_Backtab, and Key_Tab with Shift
// held.
const QList<Move> kMoves = {
    {Qt::Key_Tab, Qt::ControlModifier, 0, "Ctrl+Tab"},
    {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0, "Ctrl+Shift+Tab"},
    {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0, "Ctrl+Shift+Tab as Tab"},
    {Qt::Key_PageDown, Qt::ControlModifier, 0, "Ctrl+PgDn"},
    {Qt::Key_PageUp, Qt::ControlModifier, 0, "Ctrl+PgUp"},
    {Qt::Key_Tab, Qt::NoModifier, 0, "Tab"},
    {Qt::Key_Backtab, Qt::ShiftModifier, 0, "Shift+Tab"},
    {Qt::Key_Right, Qt::NoModifier, 0, "Right"},
    {Qt::Key_Left, Qt::NoModifier, 0, "Left"},
    {Qt::Key_unknown, Qt::NoModifier, -120, "wheel down over the tabs"},
    {Qt::Key_unknown, Qt::NoModifier, 120, "wheel up over the tabs"},
};

// Keys go to the focused widget, or to form1 when nothing has focus, so every move is delivered
// somewhere.
void perform(const ProgramUnderTest &p, const Move &move)
{
    if (move.wheelAngle != 0)
        wheel(pages(p)->tabBar(), move.wheelAngle);
    else
        QTest::keyClick(focused() ? focused() : p.program.form1.get(), move.key, move.modifiers);
}

// Counts the records straight from the ledger file, independent of what the program shows.
int recordCount(const ProgramUnderTest &p)
{
    return testing::rows(p.folder.ledgerPath(), QStringLiteral("select count(*) from shouzhi"))[0][0].toInt();
}

} // namespace

class PageLockTest : public QObject {
    Q_OBJECT
private slots:
    void nothingReachesAHiddenPageBeforeLogin();
    void noRecordCanBeEnteredBeforeLogin();
    void ctrlTabCyclesTheShownTabsAfterLogin_data();
    void ctrlTabCyclesTheShownTabsAfterLogin();
    void ctrlTabCyclesFromControlsThatTakeKeys();
    void ctrlTabOnTheMaintenancePageCyclesItsSubPages();
    void wheelAndArrowsSkipHiddenTabsAfterLogin();
    void hiddenTabsMnemonicDoesNothing();
};

// Every move, many times over, from the password box and from the tab bar.
void PageLockTest::nothingReachesAHiddenPageBeforeLogin()
{
    ProgramUnderTest p;
    QWidget *loginPage = child(p, "TabSheet4");
    // Two starting points are used: the password box and the main tab bar.
    for (QWidget *start : {child(p, "Edit3"), static_cast<QWidget *>(pages(p)->tabBar())}) {
        for (const Move &move : kMoves) {
            // Focus is reset before each move's run, so every move starts from the same place.
            start->setFocus();
            // Twelve repeats of a move would pass any page that a hidden tab could otherwise
            // reach. After each one, the login page is still active and visible, and focus is
            // nowhere, on the tab bar or inside the login page.
            for (int i = 0; i < 12; ++i) {
                perform(p, move);
                QVERIFY2(pages(p)->activePage() == loginPage, move.name);
                QVERIFY2(loginPage->isVisible(), move.name);
                QWidget *now = focused();
                QVERIFY2(!now || now == pages(p)->tabBar() || loginPage->isAncestorOf(now), move.name);
            }
        }
    }
}

// Keys that would type and store a record, had the entry page come forward.
void PageLockTest::noRecordCanBeEnteredBeforeLogin()
{
    ProgramUnderTest p;
    for (const Move &move : kMoves) {
        // Each move is followed by typing "12", Return and Space into whatever has focus, which
        // would enter a record if the entry page had come forward.
        perform(p, move);
        QTest::keyClicks(focused(), QStringLiteral("12"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTest::keyClick(focused(), Qt::Key_Space);
    }
    QCOMPARE(pages(p)->activePage(), child(p, "TabSheet4"));
    // Read from the file, so a record stored out of sight would still be caught.
    QCOMPARE(recordCount(p), 0);
    QVERIFY(!child(p, "TabSheet1")->isVisible());
}

void PageLockTest::ctrlTabCyclesTheShownTabsAfterLogin_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("captions");
    // Both lists have five steps: the four shown tabs, then a wrap back to the first one visited.
    // The login page and TabSheet10 never appear.
    const QStringList forth = {QStringLiteral("查询维护"), QStringLiteral("统计报表"), QStringLiteral("系统维护"),
                               QStringLiteral("收支录入"), QStringLiteral("查询维护")};
    const QStringList back = {QStringLiteral("系统维护"), QStringLiteral("统计报表"), QStringLiteral("查询维护"),
                              QStringLiteral("收支录入"), QStringLiteral("系统维护")};
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << forth;
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << back;
}

void PageLockTest::ctrlTabCyclesTheShownTabsAfterLogin()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, captions);
    ProgramUnderTest p;
    p.login();
    QCOMPARE(activeCaption(pages(p)), QStringLiteral("收支录入"));
    pages(p)->tabBar()->setFocus();
    for (const QString &caption : captions) {
        QTest::keyClick(focused(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(activeCaption(pages(p)), caption);
        // Each step leaves a tab marked, and the active page is visible.
        QVERIFY(!pages(p)->noTabMarked());
        QVERIFY(pages(p)->activePage()->isVisible());
    }
    QVERIFY(!child(p, "TabSheet4")->isVisible());
    QVERIFY(!child(p, "TabSheet10")->isVisible());
}

// The date box and the grid use keys for themselves; Ctrl+Tab still turns the page.
void PageLockTest::ctrlTabCyclesFromControlsThatTakeKeys()
{
    ProgramUnderTest p;
    p.login();
    // Each pair is a control that consumes keys and the caption expected after one Ctrl+Tab from
    // it. The second pair starts on the page the first one reached, so DBGrid1 moves on from 查询维护
    // to 统计报表.
    for (const auto &[control, next] : {std::pair{"DateTimePicker1", "查询维护"}, std::pair{"DBGrid1", "统计报表"}}) {
        QWidget *widget = child(p, control);
        widget->setFocus();
        QVERIFY(widget->hasFocus());
        QTest::keyClick(widget, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(activeCaption(pages(p)), QString::fromUtf8(next));
    }
}

void PageLockTest::ctrlTabOnTheMaintenancePageCyclesItsSubPages()
{
    ProgramUnderTest p;
    p.login();
    auto *subPages = child<ui::PageControl>(p, "PageControl2");
    // Brings the maintenance page forward. With focus on PageControl2's tab bar, Ctrl+Tab turns
    // the inner pages and not the outer ones.
    ui::showPage(child(p, "TabSheet11"));
    subPages->tabBar()->setFocus();
    QStringList seen;
    // One press per sub-page. The collected captions give the cycle order, and the outer page
    // stays on 系统维护.
    for (int i = 0; i < subPages->count(); ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
        seen << activeCaption(subPages);
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("收支项目维护"), QStringLiteral("收支项目排序"),
                                QStringLiteral("登录密码修改"), QStringLiteral("历史数据导入"),
                                QStringLiteral("账单导入"), QStringLiteral("更多设置"), QStringLiteral("初始金额设置")}));
    QCOMPARE(activeCaption(pages(p)), QStringLiteral("系统维护"));
}

// The news page is never reached by the tab bar's own moves; they stop at either end.
void PageLockTest::wheelAndArrowsSkipHiddenTabsAfterLogin()
{
    ProgramUnderTest p;
    p.login();
    QTabBar *tabs = pages(p)->tabBar();
    // Six notches down from 收支录入 stop at 系统维护 without wrapping to the hidden TabSheet10. Six Left
    // presses then stop at 收支录入.
    for (int i = 0; i < 6; ++i)
        wheel(tabs, -120);
    QCOMPARE(activeCaption(pages(p)), QStringLiteral("系统维护"));
    tabs->setFocus();
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(tabs, Qt::Key_Left);
    QCOMPARE(activeCaption(pages(p)), QStringLiteral("收支录入"));
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(activeCaption(pages(p)), QStringLiteral("查询维护"));
    QVERIFY(!child(p, "TabSheet10")->isVisible());
}

void PageLockTest::hiddenTabsMnemonicDoesNothing()
{
    // A standalone page control with two tabs, the second hidden. Alt+H must do nothing while that
    // tab is hidden.
    QWidget window;
    auto *control = new ui::PageControl(&window);
    auto *shown = new QLabel(QStringLiteral("shown"));
    auto *hidden = new QLabel(QStringLiteral("hidden"));
    control->addTab(shown, QStringLiteral("&Shown"));
    control->addTab(hidden, QStringLiteral("&Hidden"));
    control->setTabVisible(1, false);
    window.show();
    QApplication::setActiveWindow(&window);
    // The window is activated and awaited first, because the mnemonic shortcut only reaches the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
    QCOMPARE(control->activePage(), shown);
    control->setTabVisible(1, true);
    QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
    QCOMPARE(control->activePage(), hidden); // the same mnemonic works once the tab shows
}

QLV_GUI_TEST_MAIN(PageLockTest)
#include "pagelock_test.moc"
