#include "schema.h"
#include "error.h"
#include "money.h"
#include "query.h"
#include "statements.h"

#include <QHash>
#include <algorithm>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

namespace {

constexpr int kFirstVersion = 1;

QStringList tablesOfVersion(int version)
{
    QStringList tables{QStringLiteral("shouzhi"),   QStringLiteral("fenlei"),    QStringLiteral("chushijine"),
                       QStringLiteral("userpwd"),   QStringLiteral("guanggao"),  QStringLiteral("rihuizong"),
                       QStringLiteral("yuehuizong")};
    if (version >= 2)
        tables << QStringLiteral("leibiehuizong");
    if (version >= 3)
        tables << QStringLiteral("zhangdanyingshe");
    return tables;
}

QStringList column(Query &query, const QString &statement)
{
    query.openWith(statement);
    QStringList values;
    for (query.first(); !query.eof(); query.next())
        values << query.fieldText(query.fieldName(0));
    query.close();
    return values;
}

void requireTables(Query &query, int version)
{
    const QStringList present = column(query, sql::kLedgerTables);
    QStringList missing;
    for (const QString &table : tablesOfVersion(version))
        if (!present.contains(table))
            missing << table;
    if (!missing.isEmpty())
        throw Error(QStringLiteral("账本文件缺少数据表 %1，文件可能已损坏").arg(missing.join(QStringLiteral("、"))));
}

struct Column {
    QString name;
    QString type;
};
using Columns = QList<Column>;

Columns columnsOf(Connection &connection, const QString &table)
{
    Query query(connection, QStringLiteral("columns"));
    query.openWith(sql::tableColumns(table));
    Columns columns;
    for (query.first(); !query.eof(); query.next())
        columns << Column{query.fieldText(QStringLiteral("name")), query.fieldText(QStringLiteral("type"))};
    query.close();
    return columns;
}

// Every table's columns as the create statements of the present version
// make them. The upgrades add tables and rebuild some, but no version has
// changed a table's columns: an older version's tables hold these too.
const QHash<QString, Columns> &columnsOfEveryTable()
{
    static const QHash<QString, Columns> columns = [] {
        Connection reference(QStringLiteral("schema reference"));
        reference.openInMemory();
        reference.executeScript(sql::createSchema());
        QHash<QString, Columns> byTable;
        for (const QString &table : tablesOfVersion(sql::kSchemaVersion))
            byTable.insert(table, columnsOf(reference, table));
        return byTable;
    }();
    return columns;
}

// SQLite reads a declared type without regard to letter case or spacing.
QString normalType(const QString &type) { return type.simplified().toLower(); }

QString shownType(const QString &type)
{
    return type.isEmpty() ? QStringLiteral("（未声明）") : type;
}

// What sets a table's columns apart from those it should have, or nothing.
QString columnFault(const Columns &expected, const Columns &found)
{
    const auto named = [&found](const QString &name) {
        return std::any_of(found.begin(), found.end(), [&name](const Column &c) { return c.name == name; });
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Column &want = expected[i];
        if (i >= found.size() || !named(want.name))
            return QStringLiteral("缺少列 %1").arg(want.name);
        if (found[i].name != want.name)
            return QStringLiteral("第 %1 列是 %2，应为 %3").arg(i + 1).arg(found[i].name, want.name);
        if (normalType(found[i].type) != normalType(want.type))
            return QStringLiteral("的列 %1 类型为 %2，应为 %3")
                .arg(want.name, shownType(found[i].type), shownType(want.type));
    }
    if (found.size() > expected.size())
        return QStringLiteral("多出列 %1").arg(found[expected.size()].name);
    return {};
}

// Every table of the version holds exactly its columns, in order and of
// their declared types: a ledger that another program rebuilt otherwise
// would store amounts as text or fail on a later statement.
void requireColumns(Connection &connection, int version)
{
    for (const QString &table : tablesOfVersion(version)) {
        const QString fault = columnFault(columnsOfEveryTable().value(table), columnsOf(connection, table));
        if (!fault.isEmpty())
            throw Error(QStringLiteral("账本文件的数据表 %1 %2，与版本 %3 的结构不符，文件可能被别的程序改过")
                            .arg(table, fault).arg(version));
    }
}

int progressTick(void *progress)
{
    (*static_cast<const Progress *>(progress))();
    return 0;
}

// Calls progress every few thousand engine steps while it lives.
class ProgressReport {
public:
    ProgressReport(Connection &connection, const Progress &progress) : db_(connection.handle())
    {
        if (progress)
            sqlite3_progress_handler(db_, 10000, progressTick, const_cast<Progress *>(&progress));
    }
    ~ProgressReport() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    ProgressReport(const ProgressReport &) = delete;
    ProgressReport &operator=(const ProgressReport &) = delete;

private:
    sqlite3 *db_;
};

} // namespace

void countIntoSummaries(Connection &connection, const QString &script)
{
    try {
        connection.executeScript(script);
    } catch (const Error &error) {
        // sum() raises on a group it cannot hold; "+" gives a real the tables' check refuses.
        if (error.text().contains(QStringLiteral("integer overflow"))
            || error.text().contains(QStringLiteral("CHECK constraint failed")))
            throw Error(totalOutOfRangeText() + QStringLiteral("，记录没有保存"));
        throw;
    }
}

namespace {

int knownVersion(Connection &connection)
{
    Query query(connection, QStringLiteral("schema"));
    const int version = column(query, sql::kLedgerVersion).value(0).toInt();
    if (version < kFirstVersion || version > sql::kSchemaVersion)
        throw Error(QStringLiteral("账本文件的版本 %1 不认识（本程序认识版本 %2 到 %3），可能是更新的程序写的")
                        .arg(version).arg(kFirstVersion).arg(sql::kSchemaVersion));
    requireTables(query, version);
    requireColumns(connection, version);
    return version;
}

} // namespace

void requireKnownLedger(Connection &connection) { knownVersion(connection); }

bool upgradeNeeded(Connection &connection) { return knownVersion(connection) < sql::kSchemaVersion; }

void bringLedgerUpToDate(Connection &connection, const Progress &progress)
{
    const int version = knownVersion(connection);
    if (version == sql::kSchemaVersion)
        return;
    ProgressReport report(connection, progress);
    Connection::Transaction transaction(connection);
    if (version < 2)
        countIntoSummaries(connection, sql::upgradeFromVersion1());
    connection.executeScript(sql::upgradeFromVersion2());
    transaction.commit();
}

} // namespace store
