#include "weblinklabel.h"
#include "shell.h"

#include <QMouseEvent>
#include <QUrl>

namespace ui {

namespace {

// What a notice or an address of the ledger may open: a web page, a mail or a
// chat, never a local file or anything that runs.
bool mayOpen(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                        QStringLiteral("xmpp")};
    return url.isValid() && schemes.contains(url.scheme());
}

} // namespace

WebLinkLabel::WebLinkLabel(QWidget *parent) : LinkLabel(parent)
{
    QFont plain = font();
    plain.setUnderline(false);
    setFont(plain);
    connect(this, &LinkLabel::clicked, this, &WebLinkLabel::open);
}

// Skips the link label's forced underline: the form decides.
void WebLinkLabel::changeEvent(QEvent *event) { QLabel::changeEvent(event); }

void WebLinkLabel::setLinkColors(const QColor &unvisited, const QColor &visited)
{
    unvisited_ = unvisited;
    visitedColor_ = visited;
    showColor();
}

void WebLinkLabel::showColor() { setFontColor(visited_ ? visitedColor_ : unvisited_); }

QString WebLinkLabel::target() const
{
    return address_.trimmed().isEmpty() ? text() : address_;
}

void WebLinkLabel::open()
{
    const QString target = this->target().trimmed();
    const QUrl url = QUrl::fromUserInput(target);
    if (!mayOpen(url) || !openUrl(url))
        return;
    visited_ = true;
    showColor();
}

void WebLinkLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    LinkLabel::mouseDoubleClickEvent(event);
    endingDoubleClick_ = true;
}

void WebLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!endingDoubleClick_)
        return LinkLabel::mouseReleaseEvent(event);
    endingDoubleClick_ = false;
    QLabel::mouseReleaseEvent(event);
}

} // namespace ui
