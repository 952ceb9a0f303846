#pragma once
#include "trend.h"
#include "trendchart.h"

#include <QWidget>

class QPushButton;

namespace store {
class Connection;
class Query;
}

namespace app {
// The chart's values of a year: exact texts, floating point only for drawing.
ui::TrendChart::Year chartYear(const store::YearTrend &trend);
}

// "收支趋势图": income, expense, net and balance of one year month by month,
// stepped a year at a time. It reads the ledger again whenever the watched
// query opens (the statistics page reopens its totals after every change).
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    TrendWindow(store::Connection &connection, store::Query &watched, int year, QWidget *parent = nullptr);

    void showYear(int year);
    int year() const { return trend_.year; }
    ui::TrendChart *chart() const { return chart_; }

private:
    void reread();

    store::Connection &connection_;
    store::YearTrend trend_;
    ui::TrendChart *chart_;
    QPushButton *previous_;
    QPushButton *next_;
};
