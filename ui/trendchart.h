#pragma once
#include "nodatanote.h"

#include <QChartView>
#include <QString>
#include <array>

class QBarSet;
class QBarSeries;
class QLineSeries;
class QValueAxis;

namespace ui {

// A year month by month: two bars per month (income in a cool colour,
// expense in a warm one), a line of the month's net on the amounts' axis and
// a line of the running balance on a second axis. A hover on a bar or a
// point shows the month, what it is and the exact amount. With no record in
// the year it says "没有数据".
class TrendChart : public QChartView {
    Q_OBJECT
public:
    // Values for drawing, texts exact.
    struct Month {
        double income = 0, expense = 0, net = 0, balance = 0;
        QString incomeText, expenseText, netText, balanceText;
    };
    using Year = std::array<Month, 12>;

    explicit TrendChart(QWidget *parent = nullptr);

    void showYear(int year, const Year &months, bool hasRecords);
    bool showsNoData() const;

    // What a hover shows: the bar or point of that month (0 = January) in a
    // series of this chart.
    QString hoverText(const QObject *series, int month, bool expense = false) const;
    // The text of the last hover, empty when none shows.
    QString shownHover() const { return shownHover_; }

    QBarSet *incomeBars() const { return income_; }
    QBarSet *expenseBars() const { return expense_; }
    QLineSeries *netLine() const { return net_; }
    QLineSeries *balanceLine() const { return balance_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showHover(bool shown, const QString &text);

    int year_ = 0;
    Year months_;
    QBarSet *income_;
    QBarSet *expense_;
    QBarSeries *bars_;
    QLineSeries *net_;
    QLineSeries *balance_;
    QValueAxis *amountAxis_;
    QValueAxis *balanceAxis_;
    NoDataNote noData_;
    QString shownHover_;
};

} // namespace ui
