#pragma once
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

class QNetworkReply;

namespace ui {

// A small embedded web page: the HTML of one HTTP or HTTPS address, fetched
// in the background and shown without scripts. Images come only from the
// page's own site, one after another, within limits of number, bytes and
// pixels; nothing a page names is ever read from the file system. A click on
// a link opens it in the desktop's browser. A page that cannot be fetched in
// time, or is too large, shows a short notice.
class WebBrowser : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int kTimeLimitMs = 10000;
    static constexpr qint64 kSizeCap = 1024 * 1024; // the page and its images together
    static constexpr int kMaxImages = 32;            // fetched for one page
    static constexpr int kMaxImageSide = 4096;
    static constexpr qint64 kMaxImagePixels = 16'000'000;
    static constexpr qint64 kPixelBytesCap = 64 * 1024 * 1024; // decoded images of one page
    static const QString kUnreachable;

    explicit WebBrowser(QWidget *parent = nullptr);

    // Starts loading; the window goes on at once.
    void navigate(const QUrl &address);
    QUrl address() const { return address_; }

signals:
    // The page, or the notice in its place, is shown.
    void loaded();

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    using Done = std::function<void(const QByteArray &body, const QString &contentType)>;
    // Fetches url within the time limit and the size cap; done runs only on
    // success, failed otherwise.
    QNetworkReply *fetch(const QUrl &url, qint64 cap, Done done, std::function<void()> failed);
    void showPage(const QByteArray &body, const QString &contentType);
    QVariant image(const QUrl &name);
    void fetchNextImage();
    void showImage(const QUrl &url, const QByteArray &body);
    QImage decodeWithinLimits(const QByteArray &body);
    void showUnreachable();
    void openLink(const QUrl &link);
    bool fromThisSite(const QUrl &url) const;

    QNetworkAccessManager network_;
    QPointer<QNetworkReply> page_;
    QPointer<QNetworkReply> imageReply_;
    QUrl address_;
    QHash<QUrl, QImage> images_;       // by address; null while waiting, or when refused
    QHash<QUrl, QList<QUrl>> askedAs_; // the names in the page that lead to each address
    QList<QUrl> waiting_;              // images still to fetch, in the order asked
    qint64 bytesLeft_ = 0;
    qint64 pixelBytesLeft_ = 0;
};

} // namespace ui
