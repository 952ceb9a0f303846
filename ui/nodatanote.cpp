/*
 * Overlays a hidden text item on a chart view's scene and centres it on the plot area. place reads
 * the plot area afresh each time, so it must run again whenever the chart's layout changes.
 */
#include "nodatanote.h"

#include <QChartView>
#include <QGraphicsSimpleTextItem>

namespace ui {

NoDataNote::NoDataNote(QChartView *view) : view_(view), text_(new QGraphicsSimpleTextItem)
{
    text_->setText(QStringLiteral("没有数据"));
    text_->setVisible(false);
    // The scene takes ownership of the item.
    view_->scene()->addItem(text_);
}

void NoDataNote::setShown(bool shown)
{
    text_->setVisible(shown);
    place();
}

bool NoDataNote::isShown() const { return text_->isVisible(); }

void NoDataNote::place()
{
    const QRectF area = view_->chart()->plotArea();
    const QRectF text = text_->boundingRect();
    text_->setPos(area.center() - QPointF(text.width() / 2, text.height() / 2));
}

} // namespace ui
