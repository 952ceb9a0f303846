// The toolkit's web link label and small web browser, against the shell
// seam's double and a local HTTP server started by the test.
#include "harness.h"
#include "openwatch.h"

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

    // Binds a port chosen by the system on the loopback address. Without a port no test here can
    // run, so failing to bind ends the whole run. Each accepted socket answers every readyRead it
    // gets, and answer ignores any chunk that does not begin with GET.
    LocalServer()
    {
        if (!listen(QHostAddress::LocalHost))
            qFatal("no local port");
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Loops until nextPendingConnection gives null, so every connection queued behind one
            // newConnection signal is also wired up.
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
        // The response is complete, with the exact Content-Length and Connection: close, so the
        // client sees the body end both by its length and by the close that follows.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    // Keyed by the path exactly as it appears in the request line. A query string would be part of
    // the key.
    QHash<QString, Answer> answers;
    // Every GET path in order of arrival, including those answered with 404; tests compare it to
    // prove what the browser fetched and what it never asked for.
    QStringList requested;

private:
    void answer(QTcpSocket *socket)
    {
        // Takes the second space-separated token of whatever has arrived as the path; "GET
        // /pic.png HTTP/1.1" gives "/pic.png".
        const QByteArray request = socket->readAll();
        if (!request.startsWith("GET "))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        requested << path;
        // A registered answer writes and closes on its own; anything else gets an empty 404 and
        // the connection is closed.
        if (const auto found = answers.constFind(path); found != answers.cend())
            return (*found)(socket);
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }
};

// A PNG of that size; one bit a pixel keeps even a huge one small to make.
// Padding after the image's end is ignored by decoders and makes the file larger.
QByteArray pngBytes(QSize size = QSize(4, 4), qsizetype padding = 0)
{
    QImage image(size, QImage::Format_Mono);
    // Sets every pixel to colour index 1, so the image has defined content before it is saved.
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The zero bytes go after the PNG's final chunk, so the size of the bytes grows while the
    // decoded image stays the same.
    return bytes + QByteArray(padding, '\0');
}

QSize shownSize(const ui::WebBrowser &browser, const QString &name)
{
    // Looks the image up under the name exactly as the page wrote it, not the resolved address. A
    // resource the document lacks converts to a null QImage, whose size has no area.
    return browser.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().size();
}

// A page of img elements, one for each name, after the padding.
QByteArray imagesPage(const QStringList &names, qsizetype padding = 0)
{
    // The padding sits inside an HTML comment, so it adds bytes to the page but no text or
    // elements; padding 600000 makes the page just over 600 KB.
    QByteArray html = "<html><body><!--" + QByteArray(padding, '-') + "-->";
    for (const QString &name : names)
        html += "<img src=\"" + name.toUtf8() + "\">";
    return html + "</body></html>";
}

// A port that was free a moment ago and has nothing listening now.
quint16 closedPort()
{
    // The probe closes its port when it is destroyed on return, so the test expects a connection
    // to that port to be refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Shows the browser (images load when the page is laid out) and waits for the page.
bool showPage(ui::WebBrowser &browser, const QUrl &address)
{
    browser.resize(400, 200);
    browser.show();
    // The spy is created before navigate so that a loaded signal emitted during navigate itself is
    // still counted; the result is false if none comes within 5 s.
    QSignalSpy loaded(&browser, &ui::WebBrowser::loaded);
    browser.navigate(address);
    return loaded.wait(5000);
}

void clickAt(QWidget *widget, QPoint at)
{
    // A left click with no modifiers, at a point in the widget's own coordinates.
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
    void pageNeverReadsLocalFiles();
    void imagesDecodeWithinLimits_data();
    void imagesDecodeWithinLimits();
    void pageAndImagesShareTheSizeCap();
    void atMost32ImagesAPage();
};

void WebToolsTest::linkLabelOpensItsTarget_data()
{
    // The expected column holds the single URL that should reach the shell, or is empty when the
    // click must open nothing.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shellSucceeds");
    QTest::addColumn<QString>("opened");

    QTest::newRow("address") << "https://example.test/a" << "caption" << true << "https://example.test/a";
    // Whitespace counts as a blank address; the expected result is that the caption is opened
    // instead.
    QTest::newRow("caption when the address is blank")
        << "   " << "https://example.test/from-caption" << true << "https://example.test/from-caption";
    QTest::newRow("chat scheme") << "xmpp:support@example.test" << "" << true << "xmpp:support@example.test";
    QTest::newRow("mail") << "mailto:help@example.test" << "" << true << "mailto:help@example.test";
    // In this table only http(s), xmpp and mailto targets are expected to reach the shell.
    QTest::newRow("local file: nothing") << "file:///etc/passwd" << "" << true << "";
    QTest::newRow("path: nothing") << "/etc/passwd" << "" << true << "";
    QTest::newRow("script: nothing") << "javascript:alert(1)" << "" << true << "";
    QTest::newRow("other scheme: nothing") << "smb://host/share" << "" << true << "";
    QTest::newRow("both blank: nothing") << "" << "  " << true << "";
    // The open is still attempted with the address, but a failed open must leave the label
    // unvisited.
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
    // succeed decides what the double reports for the open, and opened is compared below with what
    // the click should have sent.
    shell.succeed = shellSucceeds;
    ui::WebLinkLabel label;
    label.resize(150, 13);
    // The first colour is expected while unvisited and the second once visited, as the final check
    // shows.
    label.setLinkColors(Qt::blue, Qt::magenta);
    label.setAddress(address);
    label.setText(caption);
    label.show();

    clickAt(&label, label.rect().center());

    QCOMPARE(shell.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    // Visited needs both a target that was opened and a shell that reported success.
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
    // The five events of one double click must open the target once only.
    QCOMPARE(shell.opened.size(), 1);
    // A later single click still opens it again, so the double click leaves the label usable.
    clickAt(&label, label.rect().center());
    QCOMPARE(shell.opened.size(), 2);
}

void WebToolsTest::browserShowsAPageWithItsOwnImages()
{
    LocalServer server;
    LocalServer otherSite;
    // The second server listens on another port, so the image lives on a different origin; the
    // test expects it never to be requested.
    const QByteArray foreignImage = otherSite.url(QStringLiteral("/foreign.png")).toEncoded();
    server.answers[QStringLiteral("/page")] = [&](QTcpSocket *socket) {
        // The text is raw UTF-8 bytes, and the content type names that charset; the plain-text
        // check expects them read accordingly.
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
    // Images are requested only after the page is laid out, so the test waits for the request.
    QTRY_VERIFY(server.requested.contains(QStringLiteral("/pic.png")));
    // The blank stands in for the image until it has come.
    const auto shown = [&] {
        return browser.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png"))).value<QImage>();
    };
    // Retries until the decoded 4x4 image replaces the blank placeholder.
    QTRY_COMPARE(shown().size(), QSize(4, 4));
    // The exact list proves the page was fetched once and only its own image followed.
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
    // One byte over the cap. "big" announces it in Content-Length and "stream" does not, so the
    // cap must hold both when the length is known in advance and when it only shows as data piles
    // up.
    const QByteArray overCap(ui::WebBrowser::kSizeCap + 1, 'x');
    server.answers[QStringLiteral("/big")] = [&](QTcpSocket *socket) {
        LocalServer::send(socket, "text/html", overCap);
    };
    server.answers[QStringLiteral("/stream")] = [&](QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + overCap);
        socket->disconnectFromHost();
    };
    // "refused" targets a closed port. "file" is not a web address and must be refused without any
    // network use.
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

    // Every failure is expected to end in exactly one loaded signal, with the notice text as the
    // whole page.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 5000);
    QCOMPARE(browser.toPlainText(), ui::WebBrowser::kUnreachable);
}

void WebToolsTest::browserStopsASlowPageAtTheTimeLimit()
{
    LocalServer server;
    // Headers at once, then a byte now and then: never idle, never done.
    QTimer trickle;
    // Sockets that have received headers but never a complete body; the timer below keeps feeding
    // them.
    QList<QTcpSocket *> slow;
    connect(&trickle, &QTimer::timeout, [&] {
        for (QTcpSocket *socket : slow)
            socket->write("x");
    });
    // A byte every 300 ms keeps the connection from going idle, so only the overall time limit can
    // end the load.
    trickle.start(300);
    server.answers[QStringLiteral("/slow")] = [&](QTcpSocket *socket) {
        // No Content-Length and the socket stays open, so the body never ends.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<p>");
        slow << socket;
    };
    ui::WebBrowser browser;
    QSignalSpy loaded(&browser, &ui::WebBrowser::loaded);
    QElapsedTimer clock;
    clock.start();

    browser.navigate(server.url(QStringLiteral("/slow")));

    // Allows 5 s beyond the limit before the test gives up.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, ui::WebBrowser::kTimeLimitMs + 5000);
    // The 500 ms slack under the limit still shows that the browser did not give up well before
    // the limit.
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
        // Finds the link's word and moves the cursor one character into it, so the centre of its
        // rectangle lies on the link text rather than at its edge.
        QTextCursor cursor = browser.document()->find(word);
        cursor.setPosition(cursor.selectionStart() + 1);
        // The click goes to the viewport, where the text widget takes its mouse input.
        clickAt(browser.viewport(), browser.cursorRect(cursor).center());
    }

    // Only the relative link, resolved against the page address, may reach the shell; the file
    // link must open nothing.
    QCOMPARE(shell.opened, QList<QUrl>{server.url(QStringLiteral("/more"))});
}

// Local names, relative names, an endless device and inline data: the page
// is drawn and nothing of the file system is read, whatever the page names.
void WebToolsTest::pageNeverReadsLocalFiles()
{
    testing::LedgerFolder folder; // the current folder, as the ledger's folder is for the program
    for (const char *name : {"/abs.png", "/gone.png", "/local.png"})
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(folder.path() + QLatin1String(name)));
    const QByteArray absolute = QUrl::fromLocalFile(folder.path() + QStringLiteral("/abs.png")).toEncoded();
    // Inline data holding a 6000x4000 image, which the decode limits tested below refuse.
    const QByteArray inlined = "data:image/png;base64," + pngBytes(QSize(6000, 4000)).toBase64();
    LocalServer server;
    server.answers[QStringLiteral("/page")] = [&](QTcpSocket *socket) {
        LocalServer::send(socket, "text/html",
                          "<html><head><link rel=\"stylesheet\" href=\"file:///dev/zero\"></head><body>"
                          "<img src=\"" + absolute + "\"><img src=\"file:///dev/zero\"><img src=\"" + inlined +
                              "\"><table background=\"file:///dev/zero\"><tr><td>x</td></tr></table>"
                              "<img src=\"gone.png\"><img src=\"local.png\"></body></html>");
    };
    server.answers[QStringLiteral("/local.png")] = [](QTcpSocket *socket) {
        LocalServer::send(socket, "image/png", pngBytes());
    };
    // Files opened while the watch lives are listed by opened(), filtered below against /dev/zero
    // and the three names written here.
    const testing::OpenWatch watch({QStringLiteral("/dev/zero")});
    ui::WebBrowser browser;

    QVERIFY(showPage(browser, server.url(QStringLiteral("/page"))));
    // Images come one after another: once the last shows, the missing one has been answered.
    QTRY_COMPARE(shownSize(browser, QStringLiteral("local.png")), QSize(4, 4));
    // Painting the viewport gives anything requested only while drawing, such as the table
    // background, its chance to be asked for before the checks.
    browser.viewport()->grab();

    QStringList local;
    for (const QString &path : watch.opened())
        if (path == u"/dev/zero" || path.endsWith(u"abs.png") || path.endsWith(u"gone.png") ||
            path.endsWith(u"local.png"))
            local << path;
    QCOMPARE(local, QStringList{});
    // Relative names go to the server, never to disk; the absolute file address and /dev/zero are
    // requested nowhere.
    QCOMPARE(server.requested, (QStringList{QStringLiteral("/page"), QStringLiteral("/gone.png"),
                                            QStringLiteral("/local.png")}));
    // The inline image must not be decoded at full size; a width under 100 leaves room for a small
    // placeholder.
    QVERIFY(shownSize(browser, QString::fromLatin1(inlined)).width() < 100);
}

void WebToolsTest::imagesDecodeWithinLimits_data()
{
    // Image sizes in page order, each paired with whether it should be shown at its real size.
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<bool>>("shown");
    QTest::newRow("24 megapixels") << QList<QSize>{{6000, 4000}} << QList<bool>{false};
    QTest::newRow("wider than 4096") << QList<QSize>{{4097, 16}} << QList<bool>{false};
    QTest::newRow("taller than 4096") << QList<QSize>{{16, 4097}} << QList<bool>{false};
    // 4096x4000 is 16,384,000 pixels: both sides are within 4096, but the area is over 16 million.
    QTest::newRow("over 16 megapixels") << QList<QSize>{{4096, 4000}} << QList<bool>{false};
    // Each image is exactly 16,000,000 pixels and the first is expected to show, so only a limit
    // counted across the page can refuse the second.
    QTest::newRow("the second 64 MB of pixels")
        << QList<QSize>{{4000, 4000}, {4000, 4000}} << QList<bool>{true, false};
    QTest::newRow("damaged") << QList<QSize>{{0, 0}} << QList<bool>{false};
}

void WebToolsTest::imagesDecodeWithinLimits()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<bool>, shown);
    LocalServer server;
    QStringList names;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        names << QStringLiteral("%1.png").arg(i);
        // An empty size marks the damaged row: the first 60 bytes of a 64x64 PNG, a cut-off file.
        const QByteArray bytes = sizes[i].isEmpty() ? pngBytes(QSize(64, 64)).left(60) : pngBytes(sizes[i]);
        server.answers[u'/' + names.last()] = [bytes](QTcpSocket *socket) {
            LocalServer::send(socket, "image/png", bytes);
        };
    }
    // last.png follows all the others; once it shows, every earlier image has been answered.
    server.answers[QStringLiteral("/last.png")] = [](QTcpSocket *socket) {
        LocalServer::send(socket, "image/png", pngBytes());
    };
    server.answers[QStringLiteral("/page")] = [&](QTcpSocket *socket) {
        LocalServer::send(socket, "text/html", imagesPage(names + QStringList{QStringLiteral("last.png")}));
    };
    ui::WebBrowser browser;

    QVERIFY(showPage(browser, server.url(QStringLiteral("/page"))));
    QTRY_COMPARE(shownSize(browser, QStringLiteral("last.png")), QSize(4, 4));

    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSize size = shownSize(browser, names[i]);
        // A refused or damaged image must be absent or at most a one-pixel placeholder.
        QVERIFY2(shown[i] ? size == sizes[i] : size.width() * size.height() <= 1, qPrintable(names[i]));
    }
}

// 600 KB of page and two images of 300 KB: the second would pass 1 MiB.
void WebToolsTest::pageAndImagesShareTheSizeCap()
{
    LocalServer server;
    for (const char *name : {"/a.png", "/b.png"})
        server.answers[QLatin1String(name)] = [](QTcpSocket *socket) {
            // Each of a.png and b.png is a 4x4 PNG followed by 300,000 zero bytes.
            LocalServer::send(socket, "image/png", pngBytes(QSize(4, 4), 300 * 1000));
        };
    server.answers[QStringLiteral("/c.png")] = [](QTcpSocket *socket) {
        // A small 5x5 image whose distinct size proves that loading went on after b.png was
        // refused.
        LocalServer::send(socket, "image/png", pngBytes(QSize(5, 5)));
    };
    server.answers[QStringLiteral("/page")] = [](QTcpSocket *socket) {
        LocalServer::send(socket, "text/html",
                          imagesPage({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")},
                                     600 * 1000));
    };
    ui::WebBrowser browser;

    QVERIFY(showPage(browser, server.url(QStringLiteral("/page"))));
    QTRY_COMPARE(shownSize(browser, QStringLiteral("c.png")), QSize(5, 5));
    QCOMPARE(shownSize(browser, QStringLiteral("a.png")), QSize(4, 4));
    // a.png fits within the shared budget, but b.png would pass it and must not be shown as
    // decoded.
    QVERIFY(shownSize(browser, QStringLiteral("b.png")) != QSize(4, 4));
}

void WebToolsTest::atMost32ImagesAPage()
{
    LocalServer server;
    QStringList names;
    // Forty images, all answered, so any image left unfetched was held back by the browser, not by
    // the server.
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("%1.png").arg(i);
        server.answers[u'/' + names.last()] = [](QTcpSocket *socket) {
            LocalServer::send(socket, "image/png", pngBytes());
        };
    }
    server.answers[QStringLiteral("/page")] = [&](QTcpSocket *socket) {
        LocalServer::send(socket, "text/html", imagesPage(names));
    };
    ui::WebBrowser browser;

    QVERIFY(showPage(browser, server.url(QStringLiteral("/page"))));
    // 31.png is the thirty-second image, since names count from 0.
    QTRY_COMPARE(shownSize(browser, QStringLiteral("31.png")), QSize(4, 4));
    // The paint and the event processing let any further image requests go out before they are
    // counted.
    browser.viewport()->grab();
    QCoreApplication::processEvents();

    // The page plus exactly 32 images.
    QCOMPARE(server.requested.size(), 1 + 32);
    // The thirty-third image, 32.png, must stay unfetched and unshown.
    QVERIFY(shownSize(browser, QStringLiteral("32.png")) != QSize(4, 4));
}

QLV_GUI_TEST_MAIN(WebToolsTest)
#include "webtools_test.moc"
