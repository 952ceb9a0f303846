// The online extras of the main window: notice rotation, notice bar links,
// news page, donation panel and donation link, and the starter notices.
#include "reviewpages.h"

#include "datamodule.h"
#include "noticedraw.h"
#include "pagecontrol.h"
#include "settings.h"
#include "webaddresses.h"
#include "webbrowser.h"
#include "weblinklabel.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using testing::ProgramUnderTest;

namespace {

using review::control;

// Looks up the notice bar's link label by object name; the rotation tests read its caption and
// address after each tick.
ui::WebLinkLabel *noticeLink(const ProgramUnderTest &p) { return control<ui::WebLinkLabel>(p, "RzURLLabel1"); }

// Each notice's caption and address tell its number.
void numberTheNotices()
{
    // Builds each caption and address from the row's 序号 with SQL string concatenation, so row 5
    // reads 通知5 with an address ending in /n5, and a tick's expected text can be rebuilt from the
    // drawn number alone.
    DataModule2->ADOConnection1.executeScript(
        QStringLiteral("update guanggao set 名称='通知'||序号, 网址='https://127.0.0.1/n'||序号"));
}

// Sends a synthetic enter event at local point (1, 1), with the matching global position, straight
// to the widget, so its hover handling runs without the real cursor moving.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(widget, &event);
}

// A left click with no modifiers at the centre of the widget's own rectangle.
void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// The exact text of the single box the donation link shows before it asks the shell to open
// anything.
const QString kThanks = QStringLiteral("感谢你关心本软件！请拍下宝贝进行捐助(可拍多件)。");

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name.
class ExtrasTest : public QObject {
    Q_OBJECT
private slots:
    void drawFollowsItsFormula();
    void noticeAfterEachTick_data();
    void noticeAfterEachTick();
    void noticeOpensOnlyWebMailAndChat_data();
    void noticeOpensOnlyWebMailAndChat();
    void lockedLedgerIsReportedOnceWithoutFreezing();
    void creationStartsTheBrowsersAndTheRotation();
    void hoverShowsTheNewsPageAndCloseReturns();
    void supportLinkTurnsPurpleOnlyWhenOpened();
    void anyChangeOfThePasswordShowsTheDonationPanel_data();
    void anyChangeOfThePasswordShowsTheDonationPanel();
    void donationLinkThanksThenOpensTwoAddresses();
    void starterNoticesNameOnlyControlsThatExist();
};

// Starting from state 0, the draw must follow the linear congruential step shown below: state 0
// gives state 1 and 1*14>>32 = 0; state 1 gives 134775814, and 1886861396>>32 = 0, matching the
// first two pinned values.
void ExtrasTest::drawFollowsItsFormula()
{
    app::NoticeDraw draw;
    quint64 state = 0;
    QList<int> drawn;
    for (int i = 0; i < 20; ++i) {
        // Reducing modulo 2^32 after every step keeps the state below 2^32, so the next
        // multiplication by 134775813 still fits in 64 bits.
        state = (state * 134775813 + 1) % (quint64(1) << 32);
        // Keeping the top 32 bits of state*14 maps the state onto 0 to 13, one value per notice
        // row.
        const int expected = int((state * 14) >> 32);
        drawn << draw.next();
        QCOMPARE(drawn.back(), expected);
    }
    // Pins the first ten draws; the rotation tests below hard-code this same sequence.
    QCOMPARE(drawn.mid(0, 10), (QList<int>{0, 0, 12, 2, 3, 9, 4, 2, 5, 5}));
}

// Two ledgers: all fourteen notices, or only rows 0 to 4. In the second, every draw above 4 must
// leave the link empty.
void ExtrasTest::noticeAfterEachTick_data()
{
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QStringList>("captions");
    // The same ten draws that drawFollowsItsFormula pins.
    const QList<int> numbers = {0, 0, 12, 2, 3, 9, 4, 2, 5, 5};
    QStringList all, firstFive;
    for (int n : numbers) {
        all << QStringLiteral("通知%1").arg(n);
        // A drawn number whose row was deleted expects an empty caption.
        firstFive << (n <= 4 ? QStringLiteral("通知%1").arg(n) : QString());
    }
    QTest::newRow("rows 0 to 13") << 13 << all;
    QTest::newRow("rows 0 to 4 only") << 4 << firstFive;
}

void ExtrasTest::noticeAfterEachTick()
{
    QFETCH(int, lastRow);
    QFETCH(QStringList, captions);
    ProgramUnderTest p;
    // Stopped before the event loop runs, so only the explicit Timer1Timer calls below advance the
    // rotation, starting from the first draw.
    p.program.form1->Timer1->stop();
    numberTheNotices();
    DataModule2->ADOConnection1.executeScript(QStringLiteral("delete from guanggao where 序号>%1").arg(lastRow));
    QCOMPARE(noticeLink(p)->text(), QString());

    const QList<int> numbers = {0, 0, 12, 2, 3, 9, 4, 2, 5, 5};
    for (int tick = 0; tick < 10; ++tick) {
        p.program.form1->Timer1Timer(p.program.form1->Timer1);
        // Label20 shows the drawn number even when no row carries it.
        QCOMPARE(control<QLabel>(p, "Label20")->text(), QString::number(numbers[tick]));
        QCOMPARE(noticeLink(p)->text(), captions[tick]);
        // An empty caption must come with an empty address, not with the previous notice's.
        QCOMPARE(noticeLink(p)->address(), captions[tick].isEmpty()
                                               ? QString()
                                               : QStringLiteral("https://127.0.0.1/n%1").arg(numbers[tick]));
    }
    // A drawn number with no row is not reported in a box.
    QVERIFY(p.dialogs.boxes.isEmpty());
}

// The ledger's notices are data from outside: a click opens only what a
// browser, a mail or a chat program takes.
void ExtrasTest::noticeOpensOnlyWebMailAndChat_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("web page") << "https://127.0.0.1/n" << true;
    QTest::newRow("mail") << "mailto:help@qelvo.invalid" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

void ExtrasTest::noticeOpensOnlyWebMailAndChat()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    ProgramUnderTest p;
    p.program.form1->Timer1->stop();
    DataModule2->ADOConnection1.executeScript(QStringLiteral("update guanggao set 名称='通知'"));
    // Writes the address through a bound parameter, so it reaches the ledger exactly as written,
    // whatever characters it holds.
    testing::execute(p.folder.ledgerPath(), QStringLiteral("update guanggao set 网址=:a"), {{QStringLiteral("a"), address}});
    // One tick loads the single notice, which every draw hits because all rows carry it.
    p.program.form1->Timer1Timer(p.program.form1->Timer1);
    QCOMPARE(noticeLink(p)->address(), address);

    click(noticeLink(p));

    // p.shell.opened records each address the program asked the shell to open; a refused scheme
    // must leave it empty.
    QCOMPARE(p.shell.opened, opens ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    // The link is marked visited only when the address was handed to the shell.
    QCOMPARE(noticeLink(p)->visited(), opens);
}

// While another program holds the ledger, the first tick waits and shows the
// error once; later ticks neither wait nor show a box, and the notice stays.
// The next outage after a good read is shown again.
void ExtrasTest::lockedLedgerIsReportedOnceWithoutFreezing()
{
    ProgramUnderTest p;
    QTimer *timer = p.program.form1->Timer1;
    timer->stop();
    numberTheNotices();
    // A first good read, so a notice is on show before the ledger is locked.
    p.program.form1->Timer1Timer(timer);
    QCOMPARE(noticeLink(p)->text(), QStringLiteral("通知0"));

    // A second connection of its own opens the same ledger file, so the lock it takes is outside
    // the program's connection.
    store::Connection other(QStringLiteral("other program"));
    other.open(p.folder.ledgerPath(), store::databasePassword());
    // Exclusive locking mode plus an exclusive transaction with a no-op update takes the write
    // lock and keeps it, so every read the program tries meets a busy ledger.
    const QString lock = QStringLiteral("pragma locking_mode=exclusive; begin exclusive; "
                                        "update guanggao set 名称=名称 where 序号=0;");
    for (int outage = 1; outage <= 2; ++outage) {
        const QString shown = noticeLink(p)->text();
        other.executeScript(lock);
        // A 20 ms interval makes many ticks fall inside the waiting below.
        timer->start(20);
        // The first report may take the whole busy timeout, so the wait allows that plus five
        // seconds of margin.
        QTRY_COMPARE_WITH_TIMEOUT(p.dialogs.boxes.size(), outage, store::Connection::kBusyTimeoutMs + 5000);
        QCOMPARE(p.dialogs.boxes.back().kind, ui::Box::Kind::Error);
        QElapsedTimer clock;
        clock.start();
        // About fifty ticks run in this second; if each waited the busy timeout, the clock check
        // below would fail.
        QTest::qWait(1000);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(p.dialogs.boxes.size(), outage);
        // A failed read leaves the notice already shown in place.
        QCOMPARE(noticeLink(p)->text(), shown);

        // After switching back to normal locking mode, SQLite drops the exclusive lock only at the
        // next access of the file, hence the closing select.
        other.executeScript(QStringLiteral("rollback; pragma locking_mode=normal; select count(*) from guanggao;"));
        QTest::qWait(500);
        // The caption matches the freshly drawn number again, which proves that reads have
        // resumed; the second pass then checks that a new outage is reported afresh.
        QCOMPARE(noticeLink(p)->text(), QStringLiteral("通知") + control<QLabel>(p, "Label20")->text());
        timer->stop();
    }
}

void ExtrasTest::creationStartsTheBrowsersAndTheRotation()
{
    ProgramUnderTest p;
    // The rotation runs from creation on, also before login.
    QVERIFY(p.program.form1->Timer1->isActive());
    // The rotation moves on every 2000 ms.
    QCOMPARE(p.program.form1->Timer1->interval(), 2000);
    QVERIFY(!control(p, "Panel1")->isVisible());
    auto *news = control<ui::WebBrowser>(p, "WebBrowser1");
    auto *donation = control<ui::WebBrowser>(p, "WebBrowser2");
    // Each browser is pointed at its configured address as soon as the window is created.
    QCOMPARE(news->address(), QUrl(app::webAddresses().news));
    QCOMPARE(donation->address(), QUrl(app::webAddresses().donation));
    // The test addresses lead nowhere: each browser shows the notice in its view.
    QTRY_COMPARE(news->toPlainText(), ui::WebBrowser::kUnreachable);
    QTRY_COMPARE(donation->toPlainText(), ui::WebBrowser::kUnreachable);
    // An unreachable page is shown only inside the browser, never in a box.
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void ExtrasTest::hoverShowsTheNewsPageAndCloseReturns()
{
    ProgramUnderTest p;
    p.login();
    auto *pages = control<ui::PageControl>(p, "PageControl1");
    QWidget *news = control(p, "TabSheet10");
    // Every listed page, hovered from either link, must switch to the news page.
    for (const char *page : {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet6", "TabSheet12"}) {
        for (const char *link : {"RzURLLabel1", "RzURLLabel2"}) {
            ui::showPage(control(p, page));
            enter(control(p, link));
            // The page name is the failure message.
            QVERIFY2(pages->activePage() == news, page);
            QVERIFY(news->isVisible());
            // The news page is shown without any tab marked as selected.
            QVERIFY(pages->noTabMarked());
        }
    }
    QWidget *browser = control(p, "WebBrowser1");
    // The browser reaches the bottom pixel row of the news page and starts 24 pixels below its
    // top.
    QCOMPARE(browser->geometry().bottom(), news->height() - 1);
    QCOMPARE(browser->y(), 24);
    // Label28 closes the news page; the hovering ended from TabSheet12, yet it returns to
    // TabSheet1.
    click(control(p, "Label28"));
    QCOMPARE(pages->activePage(), control(p, "TabSheet1"));
    QVERIFY(!news->isVisible());
    // Neither hovering nor closing asks the shell to open anything.
    QVERIFY(p.shell.opened.isEmpty());
}

void ExtrasTest::supportLinkTurnsPurpleOnlyWhenOpened()
{
    ProgramUnderTest p;
    p.login();
    auto *support = control<ui::WebLinkLabel>(p, "RzURLLabel2");
    // The link starts in the palette's highlight colour.
    const QColor highlight = support->fontColor();
    QCOMPARE(highlight, p.program.form1->palette().color(QPalette::Highlight));

    // With the shell scripted to fail, the click is still made, but the colour must stay
    // unchanged.
    p.shell.succeed = false;
    click(support);
    QCOMPARE(support->fontColor(), highlight);
    p.shell.succeed = true;
    click(support);
    QCOMPARE(support->fontColor(), QColor(128, 0, 128));
    const QUrl chat(app::webAddresses().support);
    // Both clicks, the failed one included, reached the shell with the same chat address.
    QCOMPARE(p.shell.opened, (QList<QUrl>{chat, chat}));
    QCOMPARE(chat.scheme(), QStringLiteral("xmpp"));
    // A failed open is not reported in a box.
    QVERIFY(p.dialogs.boxes.isEmpty());
}

void ExtrasTest::anyChangeOfThePasswordShowsTheDonationPanel_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("typing") << "typing";
    QTest::newRow("deleting") << "deleting";
    QTest::newRow("the login emptying the box") << "login";
}

void ExtrasTest::anyChangeOfThePasswordShowsTheDonationPanel()
{
    QFETCH(QString, change);
    // The program starts with a password, so the login path has a value to check against.
    ProgramUnderTest p(QStringLiteral("secret"));
    auto *box = control<QLineEdit>(p, "Edit3");
    QWidget *panel = control(p, "GroupBox4");
    QVERIFY(!panel->isVisible());
    // For the deleting and login rows, typing first gives the box text to remove; hiding the panel
    // afterwards means only the next change can bring it back.
    if (change != u"typing") {
        QTest::keyClicks(box, QStringLiteral("ab"));
        panel->hide();
    }

    // Typing, deleting and a click on Button16, which empties the box as it logs in, are each
    // enough on their own.
    if (change == u"typing")
        QTest::keyClick(box, Qt::Key_A);
    else if (change == u"deleting")
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        click(control(p, "Button16"));

    QVERIFY(panel->isVisible());
    // The donation browser is shown along with its panel.
    QVERIFY(control(p, "WebBrowser2")->isVisible());
}

void ExtrasTest::donationLinkThanksThenOpensTwoAddresses()
{
    ProgramUnderTest p;
    // The shell must not have been asked yet when the thanks box is shown.
    class Dialogs : public testing::ScriptedDialogs {
    public:
        explicit Dialogs(const testing::ScriptedShell &shell) : shell_(shell) {}
        QMessageBox::StandardButton show(const ui::Box &box) override
        {
            openedBeforeBox = shell_.opened.size();
            return ScriptedDialogs::show(box);
        }
        // Stays -1 if no box is ever shown, so the check that it is 0 also fails when the box is
        // missing.
        qsizetype openedBeforeBox = -1;

    private:
        const testing::ScriptedShell &shell_;
    } dialogs(p.shell);

    click(control(p, "Label30"));

    // Exactly one box, carrying the thanks text.
    QCOMPARE(dialogs.texts(), QStringList{kThanks});
    QCOMPARE(dialogs.boxes.front().kind, ui::Box::Kind::Plain);
    QCOMPARE(dialogs.openedBeforeBox, 0);
    // After the box, two addresses are opened, in this order.
    QCOMPARE(p.shell.opened,
             (QList<QUrl>{QUrl(app::webAddresses().home), QUrl(app::webAddresses().donationItem)}));
}

// A notice that names a control in quotes names one the window shows.
void ExtrasTest::starterNoticesNameOnlyControlsThatExist()
{
    ProgramUnderTest p;
    QStringList captions;
    // Gathers every caption the window shows: label texts, button texts, group box titles and tab
    // texts.
    for (QLabel *label : p.program.form1->findChildren<QLabel *>())
        captions << label->text();
    for (QAbstractButton *button : p.program.form1->findChildren<QAbstractButton *>())
        captions << button->text();
    for (QGroupBox *group : p.program.form1->findChildren<QGroupBox *>())
        captions << group->title();
    for (QTabWidget *tabs : p.program.form1->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);

    // Captures the text between a pair of curly double quotes; several quoted names in one notice
    // each count.
    const QRegularExpression quoted(QStringLiteral("“([^”]+)”"));
    int named = 0;
    for (const QStringList &notice : testing::rows(p.folder.ledgerPath(), QStringLiteral("select 名称 from guanggao"))) {
        for (const QRegularExpressionMatch &match : quoted.globalMatch(notice.front())) {
            // The failure message is the whole notice.
            QVERIFY2(captions.contains(match.captured(1)), qPrintable(notice.front()));
            ++named;
        }
    }
    // At least three quoted names must be found, so the test cannot pass on notices that quote
    // nothing.
    QVERIFY(named >= 3);
}

QLV_GUI_TEST_MAIN(ExtrasTest)
#include "extras_test.moc"
