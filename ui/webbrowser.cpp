#include "webbrowser.h"
#include "shell.h"

#include <QBuffer>
#include <QImageReader>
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

// What the document gets for anything it may not have. It must be a real
// image: for a null one the text layout goes on to load the name as a file.
QVariant nothingToShow(int type)
{
    if (type != QTextDocument::ImageResource)
        return QByteArray(); // empty, yet not null: no local file is tried either
    static const QImage blank = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    return blank;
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
    waiting_.clear();
    if (page_)
        page_->abort();
    if (imageReply_)
        imageReply_->abort();
    address_ = address;
    images_.clear();
    askedAs_.clear();
    clear();
    if (!isWebAddress(address))
        return showUnreachable();
    page_ = fetch(
        address, kSizeCap, [this](const QByteArray &body, const QString &type) { showPage(body, type); },
        [this] { showUnreachable(); });
}

QNetworkReply *WebBrowser::fetch(const QUrl &url, qint64 cap, Done done, std::function<void()> failed)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = network_.get(request);
    // The limit covers the whole transfer, so a page that trickles in is cut off too.
    QTimer::singleShot(kTimeLimitMs, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, cap, done = std::move(done), failed = std::move(failed)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError || !isWebAddress(reply->url()))
            return failed();
        const QByteArray body = reply->readAll();
        if (body.size() > cap)
            return failed();
        done(body, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    });
    return reply;
}

void WebBrowser::showPage(const QByteArray &body, const QString &contentType)
{
    bytesLeft_ = kSizeCap - body.size();
    pixelBytesLeft_ = kPixelBytesCap;
    setHtml(decodeHtml(body, contentType));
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

// Every resource the page names comes through here; only images of the
// page's own site are fetched, and nothing is read from local files.
QVariant WebBrowser::loadResource(int type, const QUrl &name)
{
    return type == QTextDocument::ImageResource ? image(name) : nothingToShow(type);
}

// An image already fetched, else the blank while it is fetched (once); the
// page is laid out anew when it comes.
QVariant WebBrowser::image(const QUrl &name)
{
    const QUrl url = address_.resolved(name);
    if (!fromThisSite(url))
        return nothingToShow(QTextDocument::ImageResource);
    if (const auto known = images_.constFind(url); known != images_.cend())
        return known->isNull() ? nothingToShow(QTextDocument::ImageResource) : QVariant(*known);
    askedAs_[url] << name;
    if (images_.size() >= kMaxImages)
        return nothingToShow(QTextDocument::ImageResource);
    images_.insert(url, QImage());
    waiting_ << url;
    if (!imageReply_)
        fetchNextImage();
    return nothingToShow(QTextDocument::ImageResource);
}

// One image at a time, so that each gets what the page and the images
// before it left of the size cap.
void WebBrowser::fetchNextImage()
{
    imageReply_ = nullptr;
    if (waiting_.isEmpty() || bytesLeft_ <= 0)
        return waiting_.clear();
    const QUrl url = waiting_.takeFirst();
    imageReply_ = fetch(
        url, bytesLeft_, [this, url](const QByteArray &body, const QString &) { showImage(url, body); },
        [this] { fetchNextImage(); });
}

void WebBrowser::showImage(const QUrl &url, const QByteArray &body)
{
    bytesLeft_ -= body.size();
    const QImage image = decodeWithinLimits(body);
    if (!image.isNull()) {
        images_[url] = image;
        // The document keeps what it was given first: the image replaces the blank under each name.
        for (const QUrl &name : askedAs_.value(url))
            document()->addResource(QTextDocument::ImageResource, name, image);
        document()->markContentsDirty(0, document()->characterCount());
    }
    fetchNextImage();
}

// The size is read from the header first: an image too large for one page
// is refused before a single pixel is decoded.
QImage WebBrowser::decodeWithinLimits(const QByteArray &body)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide)
        return {};
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 pixelBytes = pixels * 4; // as drawn, whatever the file's depth
    if (pixels > kMaxImagePixels || pixelBytes > pixelBytesLeft_)
        return {};
    QImage image = reader.read();
    if (image.size() != size)
        return {};
    pixelBytesLeft_ -= pixelBytes;
    return image;
}

void WebBrowser::openLink(const QUrl &link)
{
    const QUrl target = address_.resolved(link);
    if (isWebAddress(target))
        openUrl(target);
}

} // namespace ui
