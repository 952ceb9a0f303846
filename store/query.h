#pragma once
#include "rowstore.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace store {

class Connection;
class Money;

// A named statement on one connection. Its result is read lazily: opening
// reads the first row, a grid asks for more as it scrolls, and record count
// reads the rest.
class Query : public QObject {
    Q_OBJECT
public:
    Query(Connection &connection, const QString &name, QObject *parent = nullptr);
    ~Query() override;

    Connection &connection() const { return connection_; }

    // --- statement ---
    void clearSql();
    void addSql(const QString &line);
    QString sql() const { return lines_.join(u'\n'); }
    void setParam(const QString &name, const QVariant &value);
    const QVariantMap &params() const { return params_; }

    // Close, replace the statement, bind the values, then open or execute.
    void openWith(const QString &statement, const QVariantMap &params = {});
    void openWith(const QStringList &lines, const QVariantMap &params = {});
    void executeWith(const QString &statement, const QVariantMap &params = {});
    void executeWith(const QStringList &lines, const QVariantMap &params = {});

    // --- running ---
    void open();
    void execute();
    void close();
    bool isOpen() const { return open_; }

    // --- rows ---
    void first();
    void next();
    bool eof();
    int recordCount();
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    int fetchedCount() const { return int(rows_.size()); }
    bool canFetchMore() const { return stmt_ != nullptr; }
    // Reads up to count more rows; returns how many came.
    int fetchMore(int count);

    // --- fields ---
    int fieldCount() const { return int(columns_.size()); }
    QString fieldName(int column) const;
    int fieldIndex(const QString &name) const;   // throws when the result lacks it
    QString fieldText(const QString &name) const;
    QVariant fieldValue(const QString &name) const;
    Money fieldMoney(const QString &name) const; // throws on no value
    QDate fieldDate(const QString &name) const;  // throws on no value
    QString text(int row, int column) const;
    QVariant value(int row, int column) const;

    // --- writes through the result ---
    void append();
    void setFieldText(int position, const QString &text);
    void post();
    void deleteCurrent();

signals:
    void opened();
    void closed();
    void rowsFetched(int first, int last);
    void rowRemoved(int row);
    // After a successful deleteCurrent: the row as it was stored, column by column.
    void rowDeleted(const QString &table, const QStringList &columns, const QVariantList &values);
    void currentChanged(int row);

private:
    struct Column {
        QString name;
        QString table;  // the table and column it comes from, when it is one
        QString origin;
    };

    void replaceStatement(const QStringList &lines, const QVariantMap &params);
    sqlite3_stmt *prepare(const QString &text, const char **tail = nullptr) const;
    void bindParams(sqlite3_stmt *stmt) const;
    bool step();
    void finishReading();
    void requireOpen() const;
    void requireRow() const;
    QString tableOfResult() const;
    bool hasKeyColumn(const QString &table) const;
    qint64 nextKey(const QString &table) const;
    [[noreturn]] void fail(const QString &what) const;

    Connection &connection_;
    QStringList lines_;
    QVariantMap params_;
    sqlite3_stmt *stmt_ = nullptr;
    bool open_ = false;
    std::vector<Column> columns_;
    RowStore rows_;
    int current_ = 0;
    std::optional<std::vector<QVariant>> pending_;
};

} // namespace store
