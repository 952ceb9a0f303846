#include "linklabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace ui {

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    underline();
}

// Whatever font the form or the style gives, a link stays underlined.
void LinkLabel::underline()
{
    if (font().underline())
        return;
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void LinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        underline();
}

// A CJK font puts its underline below the 13 pixels a link label has, where
// it would be cut off: the line is drawn no lower than the label's last row.
void LinkLabel::paintEvent(QPaintEvent *event)
{
    // A label whose font is not underlined (a web link label may be so) draws as any label.
    if (!font().underline() || text().isEmpty())
        return QLabel::paintEvent(event);
    QPainter painter(this);
    QFont plain = font();
    plain.setUnderline(false);
    painter.setFont(plain);
    const QRect area = contentsRect();
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), text(), foregroundRole());

    const QFontMetrics metrics = painter.fontMetrics();
    const QRect drawn = metrics.boundingRect(area, flags, text());
    const int y = qMin(drawn.top() + metrics.ascent() + metrics.underlinePos(), area.bottom());
    painter.setPen(QPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()),
                        metrics.lineWidth()));
    painter.drawLine(drawn.left(), y, drawn.right(), y);
}

QColor LinkLabel::fontColor() const { return palette().color(QPalette::WindowText); }

void LinkLabel::setFontColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LinkLabel::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    emit mouseMoved();
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    emit mouseEntered();
}

void LinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    emit mouseLeft();
}

} // namespace ui
