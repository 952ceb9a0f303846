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
// page's own site; a click on a link opens it in the desktop's browser.
// A page that cannot be fetched in time, or is too large, shows a short notice.
class WebBrowser : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int kTimeLimitMs = 10000;
    static constexpr qint64 kSizeCap = 1024 * 1024;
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
    QNetworkReply *fetch(const QUrl &url, Done done, std::function<void()> failed);
    void showPage(const QByteArray &body, const QString &contentType);
    void showUnreachable();
    void openLink(const QUrl &link);
    bool fromThisSite(const QUrl &url) const;

    QNetworkAccessManager network_;
    QPointer<QNetworkReply> page_;
    QUrl address_;
    QString html_;
    QHash<QUrl, QImage> images_;
};

} // namespace ui
