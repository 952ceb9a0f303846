// Recognising a bill's header row, guessing its column mapping from the
// titles, and remembering the mapping per header row.
#include "billmapping.h"
#include "connection.h"
#include "query.h"
#include "statements.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace store {

namespace {

// A title without blanks, brackets and units: "金额(元)" -> "金额".
QString bare(QString title)
{
    // Both the ASCII space and the ideographic space U+3000 are removed anywhere in the title, so
    // "交易 时间" compares equal to "交易时间".
    title.remove(QChar(u' ')).remove(QChar(u'\u3000'));
    // Only these exact unit suffixes are removed, in half- or full-width brackets; any other
    // bracketed text stays part of the title.
    for (const char *unit : {"(元)", "（元）", "(¥)", "（￥）", "(RMB)", "（人民币）"})
        title.remove(QString::fromUtf8(unit));
    return title;
}

bool hasDigit(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

// Applied to the raw cell before bare(). A header cell is short and has no digits, which stops
// data rows (dates, amounts) from passing as titles. A cell of 17 or more characters never counts.
bool isTitle(const QString &cell) { return !cell.isEmpty() && cell.size() <= 16 && !hasDigit(cell); }

// A substring test, so "交易创建时间" and "记账日期" both pass.
bool isDateTitle(const QString &t) { return t.contains(u"日期") || t.contains(u"时间"); }

// Function-local statics are built once, on first use, and then shared by the guesser and
// isAmountTitle.
const QStringList &incomeTitles()
{
    static const QStringList titles{QStringLiteral("收入"), QStringLiteral("收入金额"), QStringLiteral("贷方金额"),
                                    QStringLiteral("贷方发生额"), QStringLiteral("存入"), QStringLiteral("存入金额")};
    return titles;
}
const QStringList &expenseTitles()
{
    static const QStringList titles{QStringLiteral("支出"), QStringLiteral("支出金额"), QStringLiteral("借方金额"),
                                    QStringLiteral("借方发生额"), QStringLiteral("取出"), QStringLiteral("取出金额")};
    return titles;
}
bool isAmountTitle(const QString &t)
{
    // The exact income and expense titles, such as "收入" or "存入", count as well, though they
    // contain neither "金额" nor "发生额".
    return t.contains(u"金额") || t.contains(u"发生额") || incomeTitles().contains(t) || expenseTitles().contains(t);
}

// The first column whose bare title is one of names, trying names in order.
int columnOf(const QStringList &titles, const QStringList &names)
{
    // Names form the outer loop, so an earlier name beats an earlier column. With titles ["日期",
    // "交易时间"] and names that begin with "交易时间", the result is 1. Titles must match whole, not as
    // substrings.
    for (const QString &name : names)
        for (qsizetype i = 0; i < titles.size(); ++i)
            if (titles[i] == name)
                return int(i);
    return -1;
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromUtf8(name);
    return out;
}

// Entries come out in QMap's key order, so equal maps give equal JSON.
QJsonObject categoriesJson(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Values that are not strings are dropped, and a value that is not an object gives an empty map,
// so a damaged entry loses only its category choices.
QMap<QString, QString> categoriesOf(const QJsonValue &value)
{
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            map.insert(it.key(), it.value().toString());
    return map;
}

// Built from the titles as passed in, not bare. It matches only a header with the same cells in
// the same order and spelling.
QString titlesKey(const QStringList &titles)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(titles)).toJson(QJsonDocument::Compact));
}

// Indexed by int(Direction), so the order must stay Column, Sign, TwoColumns. These strings are
// what gets stored; a stored name that is no longer listed reads back as Column.
const char *const kDirectionNames[] = {"column", "sign", "two-columns"};

} // namespace

std::optional<int> findBillHeader(const BillRows &rows)
{
    // Rows are scanned from the top, so preamble lines above the header are passed over. The first
    // row holding both kinds of title wins.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        bool date = false, amount = false;
        for (const QString &cell : rows.value(r)) {
            if (!isTitle(cell))
                continue;
            const QString t = bare(cell);
            date = date || isDateTitle(t);
            amount = amount || isAmountTitle(t);
        }
        if (date && amount)
            return int(r);
    }
    return std::nullopt;
}

BillMapping guessBillMapping(const QStringList &cells)
{
    QStringList titles;
    for (const QString &cell : cells)
        titles << bare(cell);
    BillMapping m;
    m.date = columnOf(titles, names({"交易时间", "交易日期", "记账日期", "入账日期", "交易创建时间", "付款时间",
                                     "日期", "时间", "记账时间", "发生日期"}));
    // Fallback: the leftmost column whose title contains 日期 or 时间.
    if (m.date < 0)
        for (qsizetype i = 0; i < titles.size() && m.date < 0; ++i)
            if (isDateTitle(titles[i]))
                m.date = int(i);
    m.direction = columnOf(titles, names({"收/支", "收支", "收支类型", "资金方向", "收付方向", "方向", "借贷标志",
                                          "交易类型"}));
    m.amount = columnOf(titles, names({"金额", "交易金额", "发生额", "金额(元)", "交易额"}));
    // The fallback leaves out income and expense titles such as "收入金额", so they stay free for
    // two-column reading.
    if (m.amount < 0)
        for (qsizetype i = 0; i < titles.size() && m.amount < 0; ++i)
            if (titles[i].contains(u"金额") && !incomeTitles().contains(titles[i]) &&
                !expenseTitles().contains(titles[i]))
                m.amount = int(i);
    m.income = columnOf(titles, incomeTitles());
    m.expense = columnOf(titles, expenseTitles());
    // Example: titles "交易时间, 收入, 支出" give amount -1, income 1 and expense 2, so TwoColumns. With a
    // direction column, Column is chosen. Otherwise Sign is chosen even when amount is -1, and
    // readRow then refuses every row.
    if (m.income >= 0 && m.expense >= 0 && (m.amount < 0 || m.direction < 0))
        m.from = BillMapping::Direction::TwoColumns;
    else if (m.direction >= 0)
        m.from = BillMapping::Direction::Column;
    else
        m.from = BillMapping::Direction::Sign;
    m.category = columnOf(titles, names({"交易分类", "分类", "类别", "消费分类", "收支分类"}));
    m.status = columnOf(titles, names({"交易状态", "当前状态", "状态"}));
    const QStringList remarkNames = names({"交易对方", "对方户名", "对方名称", "商品", "商品说明", "商品名称",
                                           "摘要", "用途", "附言", "备注", "说明", "交易说明"});
    // Every matching column is collected, in column order rather than name order.
    for (qsizetype i = 0; i < titles.size(); ++i)
        if (remarkNames.contains(titles[i]))
            m.remark << int(i);
    return m;
}

QString billMappingJson(const BillMapping &m)
{
    QJsonArray remark;
    for (int column : m.remark)
        remark.append(column);
    // Every field is written, -1 included, so reading it back with enough titles gives an equal
    // mapping.
    const QJsonObject object{
        {QStringLiteral("date"), m.date},
        {QStringLiteral("from"), QLatin1String(kDirectionNames[int(m.from)])},
        {QStringLiteral("direction"), m.direction},
        {QStringLiteral("amount"), m.amount},
        {QStringLiteral("income"), m.income},
        {QStringLiteral("expense"), m.expense},
        {QStringLiteral("category"), m.category},
        {QStringLiteral("status"), m.status},
        {QStringLiteral("remark"), remark},
        {QStringLiteral("incomeCategories"), categoriesJson(m.incomeCategories)},
        {QStringLiteral("expenseCategories"), categoriesJson(m.expenseCategories)},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<BillMapping> billMappingFromJson(const QString &json, qsizetype titleCount)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    // Unparsable JSON, or JSON that is not an object, gives nothing rather than a default mapping.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const auto column = [&](const char *key) {
        // A missing or non-integer key reads as -1 through toInt's default. With titleCount 5, a
        // stored 7 also becomes -1.
        const int c = o.value(QLatin1String(key)).toInt(-1);
        return c >= 0 && c < titleCount ? c : -1;
    };
    BillMapping m;
    m.date = column("date");
    const QString from = o.value(QStringLiteral("from")).toString();
    // An unknown or missing "from" leaves the default, Column.
    for (int i = 0; i < 3; ++i)
        if (from == QLatin1String(kDirectionNames[i]))
            m.from = BillMapping::Direction(i);
    m.direction = column("direction");
    m.amount = column("amount");
    m.income = column("income");
    m.expense = column("expense");
    m.category = column("category");
    m.status = column("status");
    for (const QJsonValue &value : o.value(QStringLiteral("remark")).toArray())
        if (const int c = value.toInt(-1); c >= 0 && c < titleCount && !m.remark.contains(c))
            m.remark << c;
    m.incomeCategories = categoriesOf(o.value(QStringLiteral("incomeCategories")));
    m.expenseCategories = categoriesOf(o.value(QStringLiteral("expenseCategories")));
    return m;
}

std::optional<BillMapping> loadBillMapping(Connection &ledger, const QStringList &titles)
{
    Query query(ledger, QStringLiteral("billmapping"));
    query.openWith(sql::kBillMapping, {{QStringLiteral("titles"), titlesKey(titles)}});
    // No row for this exact titles key means no mapping is remembered.
    if (query.eof())
        return std::nullopt;
    // A stored mapping that no longer parses also gives nothing, so callers treat it like an
    // unsaved one.
    return billMappingFromJson(query.fieldText(QStringLiteral("映射")), titles.size());
}

void saveBillMapping(Connection &ledger, const QStringList &titles, const BillMapping &mapping)
{
    Query query(ledger, QStringLiteral("billmapping"));
    // The mapping is serialised whole, category choices included.
    query.executeWith(sql::kSaveBillMapping, {{QStringLiteral("titles"), titlesKey(titles)},
                                              {QStringLiteral("mapping"), billMappingJson(mapping)}});
}

} // namespace store
