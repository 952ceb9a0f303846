// Reading a bill's rows with a mapping: what each row becomes.
#include "billrows.h"
#include "billvalues.h"

#include <QSet>

namespace store {

namespace {

// The only direction values a row gets. mappedCategory and matchKey compare against kIncome, so
// any other text counts as expense there.
const QString kIncome = QStringLiteral("收");
const QString kExpense = QStringLiteral("支");

// One row of a bill, its cells made strings only as they are read.
struct Cells {
    // Held by reference, so a Cells must not outlive the BillRows it reads.
    const BillRows &rows;
    qsizetype row;
};

// A column that is -1 or out of range reads as an empty string, because BillRows::cell returns an
// empty view then. Unset optional columns therefore need no check.
QString cellAt(const Cells &cells, int column) { return cells.rows.cell(cells.row, column).toString(); }

// The direction a direction column's text names: "收"/"支", or empty for
// anything else (不计收支, transfers, "/").
QString directionOf(const QString &text)
{
    static const QStringList income{QStringLiteral("收"), QStringLiteral("收入"), QStringLiteral("入"),
                                    QStringLiteral("贷"), QStringLiteral("存入"), QStringLiteral("入账")};
    static const QStringList expense{QStringLiteral("支"), QStringLiteral("支出"), QStringLiteral("出"),
                                     QStringLiteral("借"), QStringLiteral("取出"), QStringLiteral("出账")};
    // Trimmed, then matched whole: "收入 " is income, while "收入退款" is neither.
    const QString t = text.trimmed();
    if (income.contains(t))
        return kIncome;
    if (expense.contains(t))
        return kExpense;
    return QString();
}

// A status that says the money never moved.
bool failedStatus(const QString &status)
{
    // A substring match, so "交易关闭" and "支付失败" both count.
    for (const char *word : {"失败", "关闭", "撤销", "取消", "未支付", "已退回"})
        if (status.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

// A remark cell that only holds a bill's placeholder for "nothing".
bool placeholder(const QString &cell) { return cell == u"/" || cell == u"-" || cell == u"--"; }

// A bill names a few categories in every row: each name is held once.
class SharedNames {
public:
    // When an equal name is already held, the stored copy is returned, so repeated category names
    // share one buffer through QString's implicit sharing.
    QString shared(const QString &name)
    {
        if (const auto known = names_.constFind(name); known != names_.cend())
            return *known;
        // Once kMostNames distinct names are held, new names are returned without being stored,
        // which bounds the set.
        if (names_.size() < kMostNames)
            names_.insert(name);
        return name;
    }

private:
    static constexpr qsizetype kMostNames = 1 << 14;
    QSet<QString> names_;
};

struct Reading {
    BillRow row;
    bool record = false; // read as a record (new) or skipped for what it says, not refused
};

// Checks run in a fixed order: date, then amount and direction, then status, then an empty
// direction. The first failure decides, so a failed trade whose amount does not parse is refused
// rather than skipped.
Reading readRow(const Cells &cells, int line, const BillMapping &m, const LedgerCategories &categories,
                SharedNames &categoryNames)
{
    Reading r;
    r.row.line = line;
    // Each lambda returns a copy of r with its outcome and reason set, so a check can return at
    // once. refuse leaves record false; skip sets it.
    const auto refuse = [&](const QString &reason) {
        r.row.outcome = BillRow::Outcome::Invalid;
        r.row.reason = reason;
        return r;
    };
    const auto skip = [&](const QString &reason) {
        r.row.outcome = BillRow::Outcome::Skipped;
        r.row.reason = reason;
        r.record = true;
        return r;
    };

    if (m.date < 0)
        return refuse(QStringLiteral("没有选择日期列"));
    const auto date = parseBillDate(cellAt(cells, m.date));
    if (const QString *why = std::get_if<QString>(&date))
        return refuse(*why);
    r.row.date = std::get<QDate>(date);

    Money amount;
    QString direction;
    switch (m.from) {
    case BillMapping::Direction::Column:
    case BillMapping::Direction::Sign: {
        if (m.amount < 0)
            return refuse(QStringLiteral("没有选择金额列"));
        const auto value = parseBillAmount(cellAt(cells, m.amount));
        if (const QString *why = std::get_if<QString>(&value))
            return refuse(*why);
        amount = std::get<Money>(value);
        if (m.from == BillMapping::Direction::Column) {
            if (m.direction < 0)
                return refuse(QStringLiteral("没有选择收支列"));
            direction = directionOf(cellAt(cells, m.direction));
            // In Column mode only the column decides the direction. A negative amount is made
            // positive: -30 with "支" becomes expense 30.
            if (amount.units() < 0)
                amount = Money::fromUnits(-amount.units());
        } else if (amount.units() != 0) {
            direction = amount.units() > 0 ? kIncome : kExpense;
            amount = Money::fromUnits(amount.units() > 0 ? amount.units() : -amount.units());
        }
        break;
    }
    case BillMapping::Direction::TwoColumns: {
        if (m.income < 0 || m.expense < 0)
            return refuse(QStringLiteral("没有选择收入列和支出列"));
        const QString incomeCell = cellAt(cells, m.income), expenseCell = cellAt(cells, m.expense);
        std::optional<Money> income, expense;
        for (auto [cell, target] : {std::pair{&incomeCell, &income}, std::pair{&expenseCell, &expense}}) {
            // A blank or placeholder cell means no amount on that side; a parsed zero is treated
            // the same way.
            if (cell->trimmed().isEmpty() || placeholder(cell->trimmed()))
                continue;
            const auto value = parseBillAmount(*cell);
            if (const QString *why = std::get_if<QString>(&value))
                return refuse(*why);
            if (std::get<Money>(value).units() != 0)
                *target = std::get<Money>(value);
        }
        // Example: income "100" with expense "/" gives income 100. Income "100" with expense "5"
        // is refused. Two blank cells give no direction, and the row is skipped as zero.
        if (income && expense)
            return refuse(QStringLiteral("收入和支出都有金额"));
        if (income || expense) {
            direction = income ? kIncome : kExpense;
            const qint64 units = (income ? *income : *expense).units();
            amount = Money::fromUnits(units < 0 ? -units : units);
        }
        break;
    }
    }
    // Set before the skip checks, so skipped rows still carry their amount.
    r.row.amount = amount;

    // Status is checked before direction, so a closed trade is reported by its status even when
    // its direction is blank.
    if (m.status >= 0 && failedStatus(cellAt(cells, m.status)))
        return skip(QStringLiteral("交易状态：%1").arg(cellAt(cells, m.status)));
    if (direction.isEmpty()) {
        if (m.from == BillMapping::Direction::Column) {
            const QString said = cellAt(cells, m.direction);
            return skip(said.isEmpty() ? QStringLiteral("没有收支方向") : QStringLiteral("不计收支：%1").arg(said));
        }
        return skip(QStringLiteral("金额为零，不计收支"));
    }
    r.row.direction = direction;
    // With no category column the name is empty, and mappedCategory falls back to its defaults.
    r.row.billCategory = categoryNames.shared(cellAt(cells, m.category).trimmed());
    r.row.category = mappedCategory(r.row.billCategory, direction, m, categories);
    QStringList remark;
    for (int column : m.remark) {
        const QString cell = cellAt(cells, column);
        // The placeholder test runs on the untrimmed cell, so " / " is kept as a remark.
        if (!cell.isEmpty() && !placeholder(cell))
            remark << cell;
    }
    r.row.remark = remark.size() == 1 ? remark.front() : remark.join(u' '); // one cell: shared, not copied
    r.row.outcome = BillRow::Outcome::New;
    r.record = true;
    return r;
}

BillMatches::Key matchKey(QDate day, const QString &direction, qint64 units)
{
    // The day becomes a Julian day number; any direction other than kIncome gives false.
    return {day.toJulianDay(), units, direction == kIncome};
}

} // namespace

QString mappedCategory(const QString &billCategory, const QString &direction, const BillMapping &mapping,
                       const LedgerCategories &categories)
{
    const bool income = direction == kIncome;
    const QStringList &names = income ? categories.income : categories.expense;
    const QMap<QString, QString> &chosen = income ? mapping.incomeCategories : mapping.expenseCategories;
    // A user choice that names a category missing from the ledger's list is ignored.
    if (const auto it = chosen.find(billCategory); it != chosen.end() && names.contains(it.value()))
        return it.value();
    if (!billCategory.isEmpty() && names.contains(billCategory))
        return billCategory;
    const QString other = income ? QStringLiteral("其他收入") : QStringLiteral("其他支出");
    // When the ledger has no categories in this direction, the "其他…" name is still returned.
    // Otherwise, when that name is absent, the last category is used.
    if (names.contains(other) || names.isEmpty())
        return other;
    return names.last();
}

QList<BillRow> interpretBillRows(const BillRows &rows, const QList<int> &lines, int headerRow,
                                 const BillMapping &mapping, const LedgerCategories &categories)
{
    QList<BillRow> out;
    // A headerRow at or past the end reserves nothing.
    out.reserve(rows.size() > headerRow ? rows.size() - headerRow - 1 : 0);
    SharedNames categoryNames;
    qsizetype lastRecord = -1;
    for (qsizetype i = headerRow + 1; i < rows.size(); ++i) {
        // lines.value(i) gives 0 when lines is shorter than rows.
        Reading r = readRow(Cells{rows, i}, lines.value(i), mapping, categories, categoryNames);
        // lastRecord is an index into out, not rows; the two are offset by headerRow + 1.
        if (r.record)
            lastRecord = out.size();
        out << std::move(r.row);
    }
    // When no row reads as a record, the mapping is what is wrong: every row stays invalid.
    for (qsizetype i = lastRecord + 1; lastRecord >= 0 && i < out.size(); ++i) {
        out[i].outcome = BillRow::Outcome::Skipped;
        out[i].reason = QStringLiteral("账单末尾的非记录行（%1）").arg(out[i].reason);
    }
    return out;
}

void BillMatches::add(QDate day, const QString &direction, qint64 units, const QString &remark)
{
    // A QMultiHash keeps every remark under its key, so several records of the same day and amount
    // are all compared.
    remarks_.insert(matchKey(day, direction, units), remark);
}

bool BillMatches::contains(const BillRow &row) const
{
    const Key key = matchKey(row.date, row.direction, row.amount.units());
    // find gives the first entry for the key, and equal keys are adjacent, so the loop stops at
    // the first different key.
    for (auto it = remarks_.find(key); it != remarks_.end() && it.key() == key; ++it)
        if (row.remark.isEmpty() || it.value().isEmpty() || it.value() == row.remark)
            return true;
    return false;
}

size_t qHash(const BillMatches::Key &key, size_t seed)
{
    // Hashes all three fields that Key's operator== compares, so equal keys hash equal.
    return qHashMulti(seed, key.day, key.units, key.income);
}

void markDuplicates(QList<BillRow> &rows, const BillMatches &ledger)
{
    BillMatches earlier;
    for (BillRow &row : rows) {
        // Only new rows are checked and added; skipped and invalid rows neither get nor cause a
        // duplicate mark.
        if (row.outcome != BillRow::Outcome::New)
            continue;
        if (ledger.contains(row) || earlier.contains(row))
            row.outcome = BillRow::Outcome::Duplicate;
        // Added after the check, so a row never matches itself. Duplicates are added too: three
        // equal rows become New, Duplicate, Duplicate.
        earlier.add(row.date, row.direction, row.amount.units(), row.remark);
    }
}

BillCounts countOutcomes(const QList<BillRow> &rows)
{
    BillCounts counts;
    for (const BillRow &row : rows) {
        switch (row.outcome) {
        case BillRow::Outcome::New: ++counts.fresh; break;
        case BillRow::Outcome::Duplicate: ++counts.duplicates; break;
        case BillRow::Outcome::Skipped: ++counts.skipped; break;
        case BillRow::Outcome::Invalid: ++counts.invalid; break;
        }
    }
    return counts;
}

} // namespace store
