/*
 * Builds a year's month-by-month figures from the summary statements. yearTrend fills each month's
 * income and expense from the year's month totals, then computes the net and a running balance.
 * The balance starts from the opening amount plus everything counted before the year, and adds
 * each month's step from balanceSteps. balanceSteps and balanceBefore both read the balance sums,
 * where an income row adds and a row of any other direction subtracts; balanceBefore simply adds
 * up every row. newestYear reads the year of the newest record.
 */
#include "trend.h"

#include "query.h"
#include "statements.h"

#include <functional>

namespace store {

namespace {

const QString kIncome = QStringLiteral("收");
const QString kExpense = QStringLiteral("支");

// A sum over records without an amount is null and counts as nothing.
WideUnits unitsOf(const QVariant &value) { return value.isNull() ? 0 : value.value<Money>().units(); }

// Hands each row's month ("yyyy-MM"), direction and sum to take.
void eachMonthSum(Query &query, const std::function<void(const QString &, const QString &, WideUnits)> &take)
{
    // Column indexes are looked up once by name, then used for every row.
    const int month = query.fieldIndex(QStringLiteral("月份"));
    const int direction = query.fieldIndex(QStringLiteral("方向"));
    const int amount = query.fieldIndex(QStringLiteral("金额"));
    for (int row = 0, count = query.recordCount(); row < count; ++row)
        take(query.text(row, month), query.text(row, direction), unitsOf(query.value(row, amount)));
}

// 0 for January of "yyyy-MM", -1 for a text that names no month.
int monthIndex(const QString &month)
{
    // For "2024-05", mid(5, 2) is "05", which gives 5 and index 4; an empty month or a bare "2024"
    // gives 0 and so -1.
    const int number = month.mid(5, 2).toInt();
    return number >= 1 && number <= 12 ? number - 1 : -1;
}

WideUnits openingAmount(Connection &connection)
{
    Query opening(connection, QStringLiteral("trend opening"));
    opening.openWith(sql::kOpeningBalance);
    // A ledger without an opening-balance row starts from 0.
    return opening.eof() ? 0 : unitsOf(opening.fieldValue(QStringLiteral("初始金额")));
}

// The net counted into the balance per month of the year (index 0..11), and
// everything before the year at index 12.
std::array<WideUnits, 13> balanceSteps(Connection &connection, int year)
{
    std::array<WideUnits, 13> steps{};
    // Padded to four digits so year 987 becomes "0987" and matches the stored date prefixes;
    // longer numbers are left as they are.
    const QString yearText = QString::number(year).rightJustified(4, u'0');
    Query sums(connection, QStringLiteral("trend balance"));
    sums.openWith(sql::kBalanceSumsBefore, {{QStringLiteral("from"), yearText}, {QStringLiteral("end"), yearText + u'~'}});
    eachMonthSum(sums, [&](const QString &month, const QString &direction, WideUnits amount) {
        const WideUnits signedAmount = direction == kIncome ? amount : -amount;
        // Rows of another year, and the single sum of records before :from (whose month is empty),
        // fall into slot 12.
        const int index = month.startsWith(yearText) ? monthIndex(month) : -1;
        steps[size_t(index < 0 ? 12 : index)] += signedAmount;
    });
    return steps;
}

} // namespace

YearTrend yearTrend(Connection &connection, int year)
{
    YearTrend trend;
    trend.year = year;
    Query totals(connection, QStringLiteral("trend months"));
    totals.openWith(sql::kMonthTotalsOfYear,
                    {{QStringLiteral("year"), QString::number(year).rightJustified(4, u'0')}});
    // hasRecords turns true as soon as any row counts at least one record.
    const int records = totals.fieldIndex(QStringLiteral("笔数"));
    for (int row = 0, count = totals.recordCount(); row < count; ++row)
        trend.hasRecords = trend.hasRecords || totals.value(row, records).toLongLong() > 0;
    eachMonthSum(totals, [&](const QString &month, const QString &direction, WideUnits amount) {
        const int index = monthIndex(month);
        if (index < 0)
            return;
        MonthFigures &figures = trend.months[size_t(index)];
        // Each month holds one row per direction, so a sum is one amount in range.
        if (direction == kIncome)
            figures.income = Money::fromUnits(qint64(amount));
        else if (direction == kExpense)
            figures.expense = Money::fromUnits(qint64(amount));
    });
    const std::array<WideUnits, 13> steps = balanceSteps(connection, year);
    // Example in units: an opening amount of 100, 50 before the year and Jan/Feb steps of +20/−30
    // give balances of 170 and 140. The steps come from the balance sums, not the month totals, so
    // a month's change in balance need not equal its net.
    WideUnits balance = openingAmount(connection) + steps[12];
    for (size_t m = 0; m < 12; ++m) {
        MonthFigures &figures = trend.months[m];
        figures.net = WideUnits(figures.income.units()) - figures.expense.units();
        balance += steps[m];
        figures.balance = balance;
    }
    return trend;
}

WideUnits balanceBefore(Connection &connection, const QString &end)
{
    WideUnits balance = openingAmount(connection);
    Query sums(connection, QStringLiteral("balance sums"));
    // With :from and :end both set to end, every record before end is summed. The month column is
    // ignored here.
    sums.openWith(sql::kBalanceSumsBefore, {{QStringLiteral("from"), end}, {QStringLiteral("end"), end}});
    eachMonthSum(sums, [&](const QString &, const QString &direction, WideUnits amount) {
        balance += direction == kIncome ? amount : -amount;
    });
    return balance;
}

std::optional<int> newestYear(Connection &connection)
{
    Query newest(connection, QStringLiteral("newest year"));
    newest.openWith(sql::kNewestYear);
    const QVariant year = newest.fieldValue(QStringLiteral("年"));
    // An empty ledger yields a null year and so no value.
    if (year.isNull())
        return std::nullopt;
    return year.toString().toInt();
}

} // namespace store
