#pragma once
#include "billmapping.h"
#include "money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace store {

// A ledger's categories of each direction, in their sort order.
struct LedgerCategories {
    QStringList income;
    QStringList expense;
};

// What becomes of one row of a bill.
struct BillRow {
    enum class Outcome : quint8 { New, Duplicate, Skipped, Invalid };
    int line = 0;             // where the row starts in the file
    Outcome outcome = Outcome::Invalid;
    QString reason;           // for a skipped or invalid row
    QDate date;
    QString direction;        // the ledger's "收" or "支"
    QString billCategory;     // the bill's own name, before mapping
    QString category;         // the ledger category it maps to
    Money amount;
    QString remark;
};

struct BillCounts {
    qint64 fresh = 0;
    qint64 duplicates = 0;
    qint64 skipped = 0;
    qint64 invalid = 0;
    friend bool operator==(const BillCounts &, const BillCounts &) = default;
};

// The ledger category a bill's category name goes to in a direction: the
// user's choice when it names a ledger category, else the equal name, else
// "其他支出"/"其他收入", else the direction's last category.
QString mappedCategory(const QString &billCategory, const QString &direction, const BillMapping &mapping,
                       const LedgerCategories &categories);

// Reads every row after the header with the mapping: a record (marked new),
// a row skipped for its direction or status, or an invalid row with the
// reason. Rows after the last record that do not read as one (a bill's
// summary lines) are skipped, not invalid; when no row reads as a record,
// every row that does not stays invalid.
QList<BillRow> interpretBillRows(const BillRows &rows, const QList<int> &lines, int headerRow,
                                 const BillMapping &mapping, const LedgerCategories &categories);

// Records that rows may repeat, keyed by day, direction and amount.
class BillMatches {
public:
    void add(QDate day, const QString &direction, qint64 units, const QString &remark);
    // A record with the same day, direction and amount whose remark is equal,
    // or either remark empty.
    bool contains(const BillRow &row) const;

    struct Key {
        qint64 day;
        qint64 units;
        bool income;
        friend bool operator==(const Key &, const Key &) = default;
    };

private:
    // A bill of many rows is checked without a string made per row: remarks
    // are shared with the rows they come from.
    QMultiHash<Key, QString> remarks_;
};

// Marks as possible duplicates the new rows that repeat a record of ledger
// or an earlier record row of the same bill.
void markDuplicates(QList<BillRow> &rows, const BillMatches &ledger);

BillCounts countOutcomes(const QList<BillRow> &rows);

size_t qHash(const BillMatches::Key &key, size_t seed = 0);

} // namespace store
