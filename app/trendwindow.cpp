/*
 * Builds and drives the yearly trend window. chartYear turns a YearTrend's twelve months into
 * chart values and keeps exact texts beside the doubles used for drawing. TrendWindow holds the
 * current YearTrend and steps it with its two buttons through showYear. It reads the year again
 * when the watched query reopens and redraws only when the figures differ.
 */
#include "trendwindow.h"

#include "guard.h"
#include "query.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

ui::TrendChart::Year chartYear(const store::YearTrend &trend)
{
    ui::TrendChart::Year year;
    for (size_t m = 0; m < 12; ++m) {
        const store::MonthFigures &figures = trend.months[m];
        // Each month carries income, expense, net and balance twice: as doubles for plotting and
        // as exact texts.
        year[m] = {store::unitsToDouble(figures.income.units()),
                   store::unitsToDouble(figures.expense.units()),
                   store::unitsToDouble(figures.net),
                   store::unitsToDouble(figures.balance),
                   figures.income.toString(),
                   figures.expense.toString(),
                   store::unitsText(figures.net),
                   store::unitsText(figures.balance)};
    }
    return year;
}

} // namespace app

namespace {
// Years a date of the ledger can name.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
} // namespace

TrendWindow::TrendWindow(store::Connection &connection, store::Query &watched, int year, QWidget *parent)
    : QWidget(parent, Qt::Window), connection_(connection), chart_(new ui::TrendChart(this)),
      previous_(new QPushButton(QStringLiteral("上一年"), this)), next_(new QPushButton(QStringLiteral("下一年"), this))
{
    setObjectName(QStringLiteral("TrendWindow"));
    setWindowTitle(QStringLiteral("收支趋势图"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 520);
    previous_->setObjectName(QStringLiteral("PreviousYear"));
    next_->setObjectName(QStringLiteral("NextYear"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(chart_);
    layout->addLayout(buttons);
    // Each step starts from trend_.year, the last year shown after clamping. At either end the
    // matching button is disabled.
    connect(previous_, &QPushButton::clicked, this, ui::guard([this] { showYear(trend_.year - 1); }));
    connect(next_, &QPushButton::clicked, this, ui::guard([this] { showYear(trend_.year + 1); }));
    connect(&watched, &store::Query::opened, this, ui::guard([this] { reread(); }));
    showYear(year);
}

void TrendWindow::showYear(int year)
{
    // Clamping keeps a year outside 1 to 9999 from reaching the query. For example, 0 shows year 1
    // with the previous button disabled.
    year = std::clamp(year, kFirstYear, kLastYear);
    trend_ = store::yearTrend(connection_, year);
    chart_->showYear(year, app::chartYear(trend_), trend_.hasRecords);
    previous_->setEnabled(year > kFirstYear);
    next_->setEnabled(year < kLastYear);
}

// Draws again only when a figure changed.
void TrendWindow::reread()
{
    // A hidden window skips the read. Nothing refreshes it when it is shown again until the query
    // reopens or the year is stepped.
    if (!isVisible())
        return;
    store::YearTrend fresh = store::yearTrend(connection_, trend_.year);
    // Comparing whole trends skips the redraw after changes that leave this year's figures alone.
    if (fresh == trend_)
        return;
    trend_ = fresh;
    chart_->showYear(trend_.year, app::chartYear(trend_), trend_.hasRecords);
}
