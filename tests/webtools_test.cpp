// The toolkit's web link label and small web browser, against the shell
// seam's double and a local HTTP server started by the test.
#include "harness.h"

#include "webbrowser.h"
#include "weblinklabel.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using testing::ScriptedShell;

namespace {

// Answers GET requests on 127.0.0.1 with what the test gives for each path;
// a path without an answer gets 404.
class LocalServer : public QTcpServer {
public:
    using Answer = std::function<void(QTcpSocket *)>;

    LocalServer()
    {
        if (!listen(QHostAddress::LocalHost))
            qFatal("no local port");
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

    static void send(QTcpSocket *socket, const QByteArray &type, const QByteArray &body)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QHash<QString, Answer> answers;
    QStringList requested;

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        if (!request.startsWith("GET "))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        requested << path;
        if (const auto found = answers.constFind(path); found != answers.cend())
            return (*found)(socket);
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }
};

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A port that was free a moment ago and has nothing listening now.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Shows the browser (images load when the page is laid out) and waits for the page.
bool showPage(ui::WebBrowser &browser, const QUrl &address)
{
    browser.resize(400, 200);
    browser.show();
    QSignalSpy loaded(&browser, &ui::WebBrowser::loaded);
    browser.navigate(address);
    return loaded.wait(5000);
}

void clickAt(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

} // namespace

class WebToolsTest : public QObject {
    Q_OBJECT
private slots:
    void linkLabelOpensItsTarget_data();
    void linkLabelOpensItsTarget();
    void doubleClickOpensOnce();
    void browserShowsAPageWithItsOwnImages();
    void browserShowsTheNoticeForAPageItCannotShow_data();
    void browserShowsTheNoticeForAPageItCannotShow();
    void browserStopsASlowPageAtTheTimeLimit();
    void linkInAPageOpensThroughTheShell();
};

void WebToolsTest::linkLabelOpensItsTarget_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shellSucceeds");
    QTest::addColumn<QString>("opened");

    QTest::newRow("address") << "https://example.test/a" << "caption" << true << "https://example.test/a";
    QTest::newRow("caption when the address is blank")
        << "   " << "https://example.test/from-caption" << true << "https://example.test/from-caption";
    QTest::newRow("chat scheme") << "xmpp:support@example.test" << "" << true << "xmpp:support@example.test";
    QTest::newRow("both blank: nothing") << "" << "  " << true << "";
    QTest::newRow("the shell fails: not visited") << "https://example.test/a" << "" << false
                                                  << "https://example.test/a";
}

void WebToolsTest::linkLabelOpensItsTarget()
{
    QFETCH(QString, address);
    QFETCH(QString, caption);
    QFETCH(bool, shellSucceeds);
    QFETCH(QString, opened);
    ScriptedShell shell;
    shell.succeed = shellSucceeds;
    ui::WebLinkLabel label;
    label.resize(150, 13);
    label.setLinkColors(Qt::blue, Qt::magenta);
    label.setAddress(address);
    label.setText(caption);
    label.show();

    clickAt(&label, label.rect().center());

    QCOMPARE(shell.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    const bool visited = !opened.isEmpty() && shellSucceeds;
    QCOMPARE(label.visited(), visited);
    QCOMPARE(label.fontColor(), visited ? QColor(Qt::magenta) : QColor(Qt::blue));
}

void WebToolsTest::doubleClickOpensOnce()
{
    ScriptedShell shell;
    ui::WebLinkLabel label;
    label.resize(150, 13);
    label.setAddress(QStringLiteral("xmpp:support@example.test"));
    label.show();
    const QPointF at = label.rect().center();
    // What a double click delivers: press, release, press, double click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, label.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(&label, &event);
    }
    QCOMPARE(shell.opened.size(), 1);
    clickAt(&label, label.rect().center());
    QCOMPARE(shell.opened.size(), 2);
}

void WebToolsTest::browserShowsAPageWithItsOwnImages()
{
    LocalServer server;
    LocalServer otherSite;
    const QByteArray foreignImage = otherSite.url(QStringLiteral("/foreign.png")).toEncoded();
    server.answers[QStringLiteral("/page")] = [&](QTcpSocket *socket) {
        LocalServer::send(socket, "text/html; charset=utf-8",
                          "<html><body><p>\xe4\xbb\x8a\xe6\x97\xa5\xe8\xb5\x84\xe8\xae\xaf</p>"
                          "<a href=\"/more\">more</a><img src=\"pic.png\"><img src=\"" +
                              foreignImage + "\"></body></html>");
    };
    server.answers[QStringLiteral("/pic.png")] = [](QTcpSocket *socket) {
        LocalServer::send(socket, "image/png", pngBytes());
    };
    ui::WebBrowser browser;

    QVERIFY(showPage(browser, server.url(QStringLiteral("/page"))));
    QVERIFY2(browser.toPlainText().contains(QStringLiteral("今日资讯")), qPrintable(browser.toPlainText()));
    QVERIFY(browser.toHtml().contains(QStringLiteral("href=\"/more\"")));
    QTRY_VERIFY(server.requested.contains(QStringLiteral("/pic.png")));
    QTRY_VERIFY(!browser.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png"))).isNull());
    const QImage shown =
        browser.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png"))).value<QImage>();
    QCOMPARE(shown.size(), QSize(4, 4));
    QCOMPARE(server.requested, (QStringList{QStringLiteral("/page"), QStringLiteral("/pic.png")}));
    QVERIFY(otherSite.requested.isEmpty());
}

void WebToolsTest::browserShowsTheNoticeForAPageItCannotShow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("over the size cap") << "big";
    QTest::newRow("over the size cap, length not told") << "stream";
    QTest::newRow("refused connection") << "refused";
    QTest::newRow("not found") << "missing";
    QTest::newRow("not a web address") << "file";
}

void WebToolsTest::browserShowsTheNoticeForAPageItCannotShow()
{
    QFETCH(QString, kind);
    LocalServer server;
    const QByteArray overCap(ui::WebBrowser::kSizeCap + 1, 'x');
    server.answers[QStringLiteral("/big")] = [&](QTcpSocket *socket) {
        LocalServer::send(socket, "text/html", overCap);
    };
    server.answers[QStringLiteral("/stream")] = [&](QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + overCap);
        socket->disconnectFromHost();
    };
    const QHash<QString, QUrl> addresses = {
        {QStringLiteral("big"), server.url(QStringLiteral("/big"))},
        {QStringLiteral("stream"), server.url(QStringLiteral("/stream"))},
        {QStringLiteral("refused"), QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()))},
        {QStringLiteral("missing"), server.url(QStringLiteral("/missing"))},
        {QStringLiteral("file"), QUrl(QStringLiteral("file:///etc/hostname"))},
    };
    ui::WebBrowser browser;
    QSignalSpy loaded(&browser, &ui::WebBrowser::loaded);

    browser.navigate(addresses.value(kind));

    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 5000);
    QCOMPARE(browser.toPlainText(), ui::WebBrowser::kUnreachable);
}

void WebToolsTest::browserStopsASlowPageAtTheTimeLimit()
{
    LocalServer server;
    // Headers at once, then a byte now and then: never idle, never done.
    QTimer trickle;
    QList<QTcpSocket *> slow;
    connect(&trickle, &QTimer::timeout, [&] {
        for (QTcpSocket *socket : slow)
            socket->write("x");
    });
    trickle.start(300);
    server.answers[QStringLiteral("/slow")] = [&](QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<p>");
        slow << socket;
    };
    ui::WebBrowser browser;
    QSignalSpy loaded(&browser, &ui::WebBrowser::loaded);
    QElapsedTimer clock;
    clock.start();

    browser.navigate(server.url(QStringLiteral("/slow")));

    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, ui::WebBrowser::kTimeLimitMs + 5000);
    QVERIFY(clock.elapsed() >= ui::WebBrowser::kTimeLimitMs - 500);
    QCOMPARE(browser.toPlainText(), ui::WebBrowser::kUnreachable);
}

void WebToolsTest::linkInAPageOpensThroughTheShell()
{
    ScriptedShell shell;
    LocalServer server;
    server.answers[QStringLiteral("/page")] = [](QTcpSocket *socket) {
        LocalServer::send(socket, "text/html",
                          "<p><a href=\"/more\">more</a> <a href=\"file:///etc/passwd\">local</a></p>");
    };
    ui::WebBrowser browser;
    QVERIFY(showPage(browser, server.url(QStringLiteral("/page"))));

    for (const QString &word : {QStringLiteral("more"), QStringLiteral("local")}) {
        QTextCursor cursor = browser.document()->find(word);
        cursor.setPosition(cursor.selectionStart() + 1);
        clickAt(browser.viewport(), browser.cursorRect(cursor).center());
    }

    QCOMPARE(shell.opened, QList<QUrl>{server.url(QStringLiteral("/more"))});
}

QLV_GUI_TEST_MAIN(WebToolsTest)
#include "webtools_test.moc"
