#pragma once
#include "nodatanote.h"

#include <QChartView>
#include <QString>
#include <vector>

class QPieSeries;

namespace ui {

// A donut of shares: one slice per part, labelled with its name and its
// share to one decimal, a legend, and a title. With nothing to show it
// says "没有数据".
class DonutChart : public QChartView {
    Q_OBJECT
public:
    enum class Palette { Warm, Cool };
    struct Part {
        QString name;
        qint64 amount = 0; // exact, in any unit; only positive amounts make a slice
    };

    explicit DonutChart(QWidget *parent = nullptr);

    void showParts(const QString &title, const std::vector<Part> &parts, Palette palette);
    QPieSeries *series() const { return series_; }
    bool showsNoData() const;

    // Shares in tenths of a per cent of the amounts' total, adding up to
    // exactly 1000 (largest remainder); all zero when the total is not positive.
    static std::vector<int> tenthsOfPercent(const std::vector<qint64> &amounts);
    // "12.5%" for 125.
    static QString percentText(int tenths);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPieSeries *series_;
    NoDataNote noData_;
};

} // namespace ui
