/*
 * Keeps deleted rows in memory so they can be inserted again. watch links a query's rowDeleted
 * signal to remember, which pushes each row onto a stack. restoreLatest writes the newest row back
 * inside a transaction and then pops it. reopenAt reloads a query and reselects a row by its key.
 */
#include "deletions.h"

#include "connection.h"
#include "query.h"
#include "statements.h"

namespace app {

void reopenAt(store::Query &query, qint64 key)
{
    query.open();
    if (const int row = query.rowOfKey(key); row >= 0)
        query.setCurrentRow(row);
}

DeletionUndo::DeletionUndo(QObject *parent) : QObject(parent) {}

void DeletionUndo::watch(store::Query &query)
{
    connect(&query, &store::Query::rowDeleted, this, &DeletionUndo::remember, Qt::UniqueConnection);
}

qint64 DeletionUndo::latestKey() const
{
    // Callers must check isEmpty first, because back() on an empty vector is undefined.
    const Deletion &latest = deletions_.back();
    return latest.values.value(latest.columns.indexOf(store::sql::kKeyColumn)).toLongLong();
}

void DeletionUndo::remember(const QString &table, const QStringList &columns, const QVariantList &values)
{
    deletions_.push_back({table, columns, values});
}

DeletionUndo::Restored DeletionUndo::restoreLatest(store::Connection &connection)
{
    const Deletion &deletion = deletions_.back();
    QVariantMap params;
    for (qsizetype i = 0; i < deletion.values.size(); ++i)
        params.insert(QStringLiteral("v%1").arg(i + 1), deletion.values[i]);
    const qint64 own = latestKey();
    store::Connection::Transaction transaction(connection);
    store::Query key(connection, QStringLiteral("undo"));
    key.openWith(store::sql::restoredKey(deletion.table), {{QStringLiteral("key"), own}});
    const qint64 restored = key.value(0, 0).toLongLong();
    key.close();
    // Overwrites the key column's parameter with the key the ledger chose, so the insert uses that
    // key and not the stored one.
    params.insert(QStringLiteral("v%1").arg(deletion.columns.indexOf(store::sql::kKeyColumn) + 1), restored);
    store::Query insert(connection, QStringLiteral("undo"));
    insert.executeWith(store::sql::insertRow(deletion.table, deletion.columns), params);
    transaction.commit();
    // The pop comes after the commit, so a throw from either query or from the commit keeps the
    // deletion for another try.
    deletions_.pop_back();
    return {restored, restored != own};
}

} // namespace app
