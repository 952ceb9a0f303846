#include "schema.h"
#include "error.h"
#include "money.h"
#include "query.h"
#include "statements.h"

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
