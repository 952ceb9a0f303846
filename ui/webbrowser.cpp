#include "webbrowser.h"
#include "shell.h"

#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

namespace ui {

namespace {

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

// The charset of the Content-Type header, else what the page itself says.
QString decodeHtml(const QByteArray &body, const QString &contentType)
{
    const qsizetype at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QStringDecoder declared(contentType.mid(at + 8).section(u';', 0, 0).trimmed().remove(u'"').toLatin1());
        if (declared.isValid())
            return declared.decode(body);
    }
    QStringDecoder guessed = QStringDecoder::decoderForHtml(body);
    return guessed.isValid() ? QString(guessed.decode(body)) : QString::fromUtf8(body);
}

} // namespace

const QString WebBrowser::kUnreachable = QStringLiteral("网页暂时无法打开，请检查网络连接。");

WebBrowser::WebBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &WebBrowser::openLink);
}

void WebBrowser::navigate(const QUrl &address)
{
    if (page_)
        page_->abort();
    address_ = address;
    html_.clear();
    images_.clear();
    clear();
    if (!isWebAddress(address))
        return showUnreachable();
    page_ = fetch(
        address, [this](const QByteArray &body, const QString &type) { showPage(body, type); },
        [this] { showUnreachable(); });
}

QNetworkReply *WebBrowser::fetch(const QUrl &url, Done done, std::function<void()> failed)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = network_.get(request);
    // The limit covers the whole transfer, so a page that trickles in is cut off too.
    QTimer::singleShot(kTimeLimitMs, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kSizeCap || total > kSizeCap)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done), failed = std::move(failed)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError || !isWebAddress(reply->url()))
            return failed();
        const QByteArray body = reply->readAll();
        if (body.size() > kSizeCap)
            return failed();
        done(body, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    });
    return reply;
}

void WebBrowser::showPage(const QByteArray &body, const QString &contentType)
{
    html_ = decodeHtml(body, contentType);
    setHtml(html_);
    emit loaded();
}

void WebBrowser::showUnreachable()
{
    setPlainText(kUnreachable);
    emit loaded();
}

bool WebBrowser::fromThisSite(const QUrl &url) const
{
    return url.scheme() == address_.scheme() && url.host() == address_.host() && url.port() == address_.port();
}

// Images of the page's own site are fetched once and shown when they come;
// nothing else is ever read, neither from the network nor from local files.
QVariant WebBrowser::loadResource(int type, const QUrl &name)
{
    const QUrl url = address_.resolved(name);
    if (type != QTextDocument::ImageResource || !fromThisSite(url))
        return {};
    if (const auto known = images_.constFind(url); known != images_.cend())
        return known->isNull() ? QVariant() : QVariant(*known);
    images_.insert(url, QImage());
    fetch(
        url,
        [this, url](const QByteArray &body, const QString &) {
            images_[url] = QImage::fromData(body);
            setHtml(html_);
        },
        [] {});
    return {};
}

void WebBrowser::openLink(const QUrl &link)
{
    const QUrl target = address_.resolved(link);
    if (isWebAddress(target))
        openUrl(target);
}

} // namespace ui
