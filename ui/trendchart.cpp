/*
 * Draws a year of monthly figures: paired income and expense bars, a net line on the left axis,
 * and a balance line on its own right axis. The constructor gives every series twelve zero
 * entries, so showYear only overwrites values by month index and refits both axes. It also keeps
 * the year and the months for hoverText, which every hover signal uses to build the tooltip that
 * showHover displays and remembers.
 */
#include "trendchart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>

namespace ui {

namespace {

const QColor kIncomeColour(0x2f, 0x7e, 0xbf);
const QColor kExpenseColour(0xe8, 0x6a, 0x2c);
const QColor kNetColour(0x2e, 0x8b, 0x57);
const QColor kBalanceColour(0x7d, 0x3c, 0x98);

QLineSeries *line(const QString &name, const QColor &colour, Qt::PenStyle style)
{
    auto *series = new QLineSeries;
    series->setName(name);
    QPen pen(colour, 2, style);
    series->setPen(pen);
    series->setPointsVisible(true);
    return series;
}

// A range that holds every value and zero, at least ten yuan wide so that
// whole-number labels stay apart.
void fitAxis(QValueAxis *axis, const std::vector<double> &values)
{
    // Starting at zero keeps zero in range even when every value has the same sign.
    double low = 0, high = 0;
    for (const double value : values) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // Values up to 3 give a range of 0 to 10. Values from -50 to 20 keep -50 to 20, since 20
    // already exceeds -40. applyNiceNumbers may then widen the range.
    high = std::max(high, low + 10);
    axis->setRange(low, high);
    axis->applyNiceNumbers();
}

} // namespace

TrendChart::TrendChart(QWidget *parent)
    : QChartView(parent), income_(new QBarSet(QStringLiteral("收入"))), expense_(new QBarSet(QStringLiteral("支出"))),
      bars_(new QBarSeries), net_(line(QStringLiteral("净额"), kNetColour, Qt::SolidLine)),
      balance_(line(QStringLiteral("余额"), kBalanceColour, Qt::DashLine)), amountAxis_(new QValueAxis),
      balanceAxis_(new QValueAxis), noData_(this)
{
    income_->setColor(kIncomeColour);
    expense_->setColor(kExpenseColour);
    bars_->append(income_);
    bars_->append(expense_);
    QStringList monthNames;
    // Each set and line gets one zero entry per month here, and showYear's replace calls rely on
    // these twelve slots.
    for (int month = 1; month <= 12; ++month) {
        monthNames << QStringLiteral("%1月").arg(month);
        *income_ << 0;
        *expense_ << 0;
        // A line point's x is the month index 0 to 11, matching the bar categories.
        net_->append(month - 1, 0);
        balance_->append(month - 1, 0);
    }
    auto *months = new QBarCategoryAxis;
    months->append(monthNames);
    amountAxis_->setTitleText(QStringLiteral("收支（元）"));
    balanceAxis_->setTitleText(QStringLiteral("余额（元）"));
    amountAxis_->setLabelFormat(QStringLiteral("%.0f"));
    balanceAxis_->setLabelFormat(QStringLiteral("%.0f"));
    chart()->addAxis(months, Qt::AlignBottom);
    chart()->addAxis(amountAxis_, Qt::AlignLeft);
    chart()->addAxis(balanceAxis_, Qt::AlignRight);
    for (QAbstractSeries *series : std::initializer_list<QAbstractSeries *>{bars_, net_, balance_}) {
        chart()->addSeries(series);
        series->attachAxis(months);
        // Only the balance line uses the right axis; the bars and the net line share the left one.
        series->attachAxis(series == balance_ ? balanceAxis_ : amountAxis_);
    }
    QFont titleFont = chart()->titleFont();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    chart()->setTitleFont(titleFont);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    setRenderHint(QPainter::Antialiasing);

    // For bars, index is the month, and set tells whether the expense or the income bar was
    // hovered.
    connect(bars_, &QBarSeries::hovered, this, [this](bool status, int index, QBarSet *set) {
        showHover(status, hoverText(bars_, index, set == expense_));
    });
    for (QLineSeries *series : {net_, balance_})
        connect(series, &QLineSeries::hovered, this, [this, series](const QPointF &point, bool state) {
            // The point's x is rounded back to a month index; hoverText returns empty text outside
            // 0 to 11.
            showHover(state, hoverText(series, qRound(point.x())));
        });
}

void TrendChart::showYear(int year, const Year &months, bool hasRecords)
{
    year_ = year;
    // Kept for hoverText, which shows the exact texts rather than the drawn doubles.
    months_ = months;
    chart()->setTitle(QStringLiteral("%1年收支趋势").arg(year));
    QList<QPointF> net, balance;
    std::vector<double> amounts, balances;
    for (int m = 0; m < 12; ++m) {
        const Month &month = months[size_t(m)];
        income_->replace(m, month.income);
        expense_->replace(m, month.expense);
        net << QPointF(m, month.net);
        balance << QPointF(m, month.balance);
        // Income, expense and net share one axis, so all three go into its fit.
        amounts.insert(amounts.end(), {month.income, month.expense, month.net});
        balances.push_back(month.balance);
    }
    net_->replace(net);
    balance_->replace(balance);
    fitAxis(amountAxis_, amounts);
    fitAxis(balanceAxis_, balances);
    // The note follows the caller's flag, whatever the figures are.
    noData_.setShown(!hasRecords);
}

bool TrendChart::showsNoData() const { return noData_.isShown(); }

QString TrendChart::hoverText(const QObject *series, int month, bool expense) const
{
    if (month < 0 || month >= 12)
        return QString();
    const Month &figures = months_[size_t(month)];
    QString what, amount;
    if (series == net_)
        what = QStringLiteral("净额"), amount = figures.netText;
    else if (series == balance_)
        what = QStringLiteral("月末余额"), amount = figures.balanceText;
    else if (expense)
        what = QStringLiteral("支出"), amount = figures.expenseText;
    else
        what = QStringLiteral("收入"), amount = figures.incomeText;
    return QStringLiteral("%1年%2月 %3：%4元").arg(year_).arg(month + 1).arg(what, amount);
}

void TrendChart::showHover(bool shown, const QString &text)
{
    // Cleared on leave, so shownHover is empty while no tooltip shows.
    shownHover_ = shown ? text : QString();
    if (shown)
        QToolTip::showText(QCursor::pos(), text, this);
    else
        QToolTip::hideText();
}

void TrendChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    // The note is placed again once the view has its new size.
    noData_.place();
}

} // namespace ui
