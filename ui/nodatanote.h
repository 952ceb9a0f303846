#pragma once
class QChartView;
class QGraphicsSimpleTextItem;

namespace ui {

// "没有数据" in the middle of a chart's plot area, for a chart with nothing to draw.
class NoDataNote {
public:
    explicit NoDataNote(QChartView *view);
    void setShown(bool shown);
    bool isShown() const;
    // Keeps the text centred; call after the view changed its size.
    void place();

private:
    QChartView *view_;
    QGraphicsSimpleTextItem *text_;
};

} // namespace ui
