#include "deletions.h"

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

qint64 DeletionUndo::latestKey() const { return deletions_.back().values.front().toLongLong(); }

void DeletionUndo::remember(const QString &table, const QStringList &columns, const QVariantList &values)
{
    deletions_.push_back({table, columns, values});
}

qint64 DeletionUndo::restoreLatest(store::Connection &connection)
{
    const Deletion deletion = deletions_.back();
    deletions_.pop_back();
    QVariantMap params;
    for (qsizetype i = 0; i < deletion.values.size(); ++i)
        params.insert(QStringLiteral("v%1").arg(i + 1), deletion.values[i]);
    store::Query insert(connection, QStringLiteral("undo"));
    insert.executeWith(store::sql::insertRow(deletion.table, deletion.columns), params);
    return deletion.values.front().toLongLong();
}

} // namespace app
