#pragma once
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace store {
class Connection;
class Query;
}

namespace app {

// The rows deleted through a query during this run, kept as the ledger held
// them when they were deleted, so that they can be put back, the newest first.
class DeletionUndo : public QObject {
    Q_OBJECT
public:
    explicit DeletionUndo(QObject *parent = nullptr);

    // Remembers every row that query deletes from now on (once per query).
    void watch(store::Query &query);
    bool isEmpty() const { return deletions_.empty(); }
    // The number (the key) of the row the next undo puts back.
    qint64 latestKey() const;

    struct Restored {
        qint64 key;       // the key the row has now
        bool renumbered;  // its own key had been taken meanwhile
    };
    // Inserts the newest deletion again with every column as it was, under a
    // new key (the largest plus one) when its own has been taken meanwhile.
    // The deletion is forgotten once the row is back; when the ledger refuses
    // the row it throws store::Error, having written nothing, and keeps it.
    Restored restoreLatest(store::Connection &connection);

public slots:
    void remember(const QString &table, const QStringList &columns, const QVariantList &values);

private:
    struct Deletion {
        QString table;
        QStringList columns;
        QVariantList values; // every column as stored, the key among them
    };
    std::vector<Deletion> deletions_;
};

// Reads query anew and makes the row with that key current, when the result holds it.
void reopenAt(store::Query &query, qint64 key);

} // namespace app
