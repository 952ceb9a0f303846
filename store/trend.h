#pragma once
// A year's income and expense month by month, the net and the running
// balance, read exactly from the summary tables.
#include "money.h"

#include <QString>
#include <array>
#include <optional>

namespace store {

class Connection;

struct MonthFigures {
    Money income;       // every record of the month
    Money expense;
    WideUnits net = 0;  // income − expense
    // The balance at the month's end as the balance summary counts it: the
    // opening amount plus the records after the opening date.
    WideUnits balance = 0;
    friend bool operator==(const MonthFigures &, const MonthFigures &) = default;
};

struct YearTrend {
    int year = 0;
    bool hasRecords = false; // any record at all in the year
    std::array<MonthFigures, 12> months;
    friend bool operator==(const YearTrend &, const YearTrend &) = default;
};

YearTrend yearTrend(Connection &connection, int year);

// The balance as the balance summary counts it, over the records dated
// before end ("2024-05~" for the end of May 2024).
WideUnits balanceBefore(Connection &connection, const QString &end);

// The year of the newest record; none in an empty ledger.
std::optional<int> newestYear(Connection &connection);

} // namespace store
