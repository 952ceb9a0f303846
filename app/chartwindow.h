#pragma once
#include "chart.h"

#include <QWidget>

class QLabel;

namespace store {
class Query;
}

// "收支饼图": the category breakdown of the statistics page as a donut. It
// follows every rebuild of the breakdown while it is open.
class ChartWindow : public QWidget {
    Q_OBJECT
public:
    // title and direction are the page's labels that name the breakdown.
    ChartWindow(store::Query &breakdown, const QLabel *title, const QLabel *direction,
                QWidget *parent = nullptr);

    ui::DonutChart *chart() const { return chart_; }

private:
    void rebuild();

    store::Query &breakdown_;
    const QLabel *title_;
    const QLabel *direction_;
    ui::DonutChart *chart_;
};
