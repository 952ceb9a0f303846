#pragma once
#include "billtext.h"
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {

class Connection;

// Which columns of a bill give a record's fields (column indexes, -1 none).
struct BillMapping {
    // Where a row's direction comes from.
    enum class Direction {
        Column,       // a column saying 收入 / 支出 (the amount's sign is dropped)
        Sign,         // the sign of the amount column: + income, - expense
        TwoColumns,   // separate income and expense columns
    };
    int date = -1;
    Direction from = Direction::Column;
    int direction = -1;
    int amount = -1;
    int income = -1;
    int expense = -1;
    int category = -1;                 // optional
    int status = -1;                   // optional: failed or closed trades are skipped
    QList<int> remark;                 // joined in this order
    // A bill's own category name -> a ledger category, per direction.
    QMap<QString, QString> incomeCategories;
    QMap<QString, QString> expenseCategories;

    friend bool operator==(const BillMapping &, const BillMapping &) = default;
};

// The index of the first row whose cells look like column titles: a date
// title and an amount title, neither with digits in it; nothing when no row does.
std::optional<int> findBillHeader(const BillRows &rows);

// The mapping the titles suggest.
BillMapping guessBillMapping(const QStringList &titles);

// The mapping as remembered, and back. Columns beyond titleCount are dropped.
QString billMappingJson(const BillMapping &mapping);
std::optional<BillMapping> billMappingFromJson(const QString &json, qsizetype titleCount);

// The mapping remembered in the ledger for exactly these titles, or nothing.
std::optional<BillMapping> loadBillMapping(Connection &ledger, const QStringList &titles);
// Remembers it (replacing an earlier one for the same titles); the caller's transaction, if any, holds it.
void saveBillMapping(Connection &ledger, const QStringList &titles, const BillMapping &mapping);

} // namespace store
