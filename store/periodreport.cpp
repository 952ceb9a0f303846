/*
 * Builds one period's report figures from three queries: the period totals split by direction into
 * income and expense, then one category breakdown for each direction, each given its direction's
 * total. Net and balance are derived afterwards, the balance through balanceBefore.
 */
#include "periodreport.h"

#include "query.h"
#include "statements.h"
#include "trend.h"

namespace store {

namespace {

// A null amount counts as zero rather than failing the conversion.
Money moneyOrZero(const QVariant &value) { return value.isNull() ? Money() : value.value<Money>(); }

std::vector<CategoryAmount> breakdown(Connection &connection, const QString &period, const QString &direction,
                                      Money total)
{
    Query parts(connection, QStringLiteral("report breakdown"));
    parts.openWith(sql::kCategoryBreakdown, {{QStringLiteral("direction"), direction},
                                             {QStringLiteral("period"), period},
                                             {QStringLiteral("total"), total.toString()}});
    const int name = parts.fieldIndex(QStringLiteral("项目"));
    const int amount = parts.fieldIndex(QStringLiteral("总金额"));
    std::vector<CategoryAmount> all;
    for (int row = 0, count = parts.recordCount(); row < count; ++row)
        all.push_back({parts.text(row, name), moneyOrZero(parts.value(row, amount))});
    return all;
}

} // namespace

PeriodFigures periodFigures(Connection &connection, const QString &period)
{
    PeriodFigures figures;
    figures.period = period;
    Query totals(connection, QStringLiteral("report totals"));
    totals.openWith(sql::kPeriodTotals, {{QStringLiteral("period"), period}});
    const int direction = totals.fieldIndex(QStringLiteral("方向"));
    const int amount = totals.fieldIndex(QStringLiteral("金额"));
    for (int row = 0, count = totals.recordCount(); row < count; ++row) {
        const QString which = totals.text(row, direction);
        // Only the two directions 收 and 支 are taken; a direction with no row keeps its default
        // Money.
        if (which == QStringLiteral("收"))
            figures.income = moneyOrZero(totals.value(row, amount));
        else if (which == QStringLiteral("支"))
            figures.expense = moneyOrZero(totals.value(row, amount));
    }
    figures.net = WideUnits(figures.income.units()) - figures.expense.units();
    // '~' sorts above digits and '-', so the period text plus '~' comes after every day text
    // inside the period, and the balance before it is the one at the period's end.
    figures.balance = balanceBefore(connection, period + u'~');
    figures.incomeParts = breakdown(connection, period, QStringLiteral("收"), figures.income);
    figures.expenseParts = breakdown(connection, period, QStringLiteral("支"), figures.expense);
    return figures;
}

} // namespace store
