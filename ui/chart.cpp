/*
 * Draws a donut chart of named amounts. showParts clears the old slices, turns the amounts into
 * shares in tenths of a per cent that sum to 1000, and adds one coloured, labelled slice for each
 * positive amount. The no-data note shows when no slice was added, and it is placed again on every
 * resize.
 */
#include "chart.h"

#include <QChart>
#include <QPieSeries>
#include <QPieSlice>
#include <algorithm>
#include <numeric>

namespace ui {

namespace {

// Neighbouring slices differ in hue and lightness within one family.
QColor sliceColour(DonutChart::Palette palette, int index)
{
    const int baseHue = palette == DonutChart::Palette::Warm ? 0 : 200;
    // For index 2: hue is base + 22 and value is 250 - 74 = 176.
    const int hue = baseHue + (index * 11) % 45;
    const int value = 250 - (index * 37) % 110;
    return QColor::fromHsv(hue, 200, value);
}

} // namespace

DonutChart::DonutChart(QWidget *parent)
    : QChartView(parent), series_(new QPieSeries), noData_(this)
{
    series_->setHoleSize(0.45);
    chart()->addSeries(series_);
    QFont titleFont = chart()->titleFont();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    chart()->setTitleFont(titleFont);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->legend()->setVisible(true);
    setRenderHint(QPainter::Antialiasing);
}

std::vector<int> DonutChart::tenthsOfPercent(const std::vector<qint64> &amounts)
{
    std::vector<int> tenths(amounts.size(), 0);
    // The total and the amounts scaled by 1000 are held in 128 bits, so summing many large qint64
    // amounts cannot overflow.
    __int128 total = 0;
    for (const qint64 amount : amounts)
        total += std::max<qint64>(amount, 0);
    if (total <= 0)
        return tenths;
    std::vector<__int128> remainders(amounts.size(), 0);
    int given = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const __int128 scaled = __int128(std::max<qint64>(amounts[i], 0)) * 1000;
        tenths[i] = int(scaled / total);
        remainders[i] = scaled % total;
        given += tenths[i];
    }
    // The tenths still missing go to the largest remainders, earlier parts first on ties.
    std::vector<size_t> order(amounts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    // Each part's floor loses less than one tenth, so the shortfall is smaller than the number of
    // parts and i stays in range. For amounts 1, 1, 1: each gets 333, given is 999, and the tie on
    // remainders gives the first part 334.
    for (size_t i = 0; given < 1000; ++i, ++given)
        ++tenths[order[i]];
    return tenths;
}

QString DonutChart::percentText(int tenths)
{
    return QStringLiteral("%1.%2%").arg(tenths / 10).arg(tenths % 10);
}

void DonutChart::showParts(const QString &title, const std::vector<Part> &parts, Palette palette)
{
    series_->clear();
    chart()->setTitle(title);
    std::vector<qint64> amounts;
    for (const Part &part : parts)
        amounts.push_back(part.amount);
    const std::vector<int> tenths = tenthsOfPercent(amounts);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].amount <= 0)
            continue;
        auto *slice = series_->append(parts[i].name + u' ' + percentText(tenths[i]), double(parts[i].amount));
        // The colour follows the slice's position rather than the part's index, so skipped parts
        // leave no gap in the colour sequence.
        slice->setBrush(sliceColour(palette, int(series_->count() - 1)));
        slice->setLabelVisible(true);
    }
    noData_.setShown(series_->count() == 0);
}

bool DonutChart::showsNoData() const { return noData_.isShown(); }

void DonutChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    noData_.place();
}

} // namespace ui
