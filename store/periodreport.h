#pragma once
// The figures of one period line of the statistics page, for a report.
#include "money.h"

#include <QString>
#include <vector>

namespace store {

class Connection;

struct CategoryAmount {
    QString name;
    Money amount;
};

struct PeriodFigures {
    QString period;      // a day, month or year text as the totals show it
    Money income;
    Money expense;
    WideUnits net = 0;
    WideUnits balance = 0; // at the period's end, as the balance summary counts it
    // In the breakdown's order (as the statistics page lists them).
    std::vector<CategoryAmount> incomeParts;
    std::vector<CategoryAmount> expenseParts;
};

PeriodFigures periodFigures(Connection &connection, const QString &period);

} // namespace store
