#include "query.h"
#include "connection.h"
#include "dates.h"
#include "error.h"
#include "money.h"
#include "statements.h"

#include <QDateTime>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

namespace {

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
    } else if (value.canConvert<Money>() && value.typeId() == qMetaTypeId<Money>()) {
        sqlite3_bind_int64(stmt, index, value.value<Money>().units());
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        sqlite3_bind_int64(stmt, index, value.toLongLong());
    } else if (value.typeId() == QMetaType::QDate) {
        const QByteArray iso = value.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(stmt, index, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

QString columnText(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// A value as the engine gave it, bound back unchanged.
void bindField(sqlite3_stmt *stmt, int index, const RowStore::Field &field)
{
    switch (field.type) {
    case RowStore::Type::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case RowStore::Type::Integer:
        sqlite3_bind_int64(stmt, index, field.integer);
        break;
    case RowStore::Type::Real:
        sqlite3_bind_double(stmt, index, field.real);
        break;
    case RowStore::Type::Text: {
        const QByteArray utf8 = field.text.toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

QVariant storedValue(const RowStore::Field &field)
{
    switch (field.type) {
    case RowStore::Type::Null: return QVariant();
    case RowStore::Type::Integer: return field.integer;
    case RowStore::Type::Real: return field.real;
    case RowStore::Type::Text: return field.text;
    }
    return QVariant();
}

} // namespace

Query::Query(Connection &connection, const QString &name, QObject *parent)
    : QObject(parent), connection_(connection)
{
    setObjectName(name);
}

Query::~Query()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

void Query::fail(const QString &what) const
{
    connection_.fail(QStringLiteral("%1 %2").arg(objectName(), what));
}

void Query::clearSql()
{
    lines_.clear();
    params_.clear();
}

void Query::addSql(const QString &line) { lines_ << line; }

void Query::setParam(const QString &name, const QVariant &value) { params_[name] = value; }

void Query::openWith(const QString &statement, const QVariantMap &params)
{
    openWith(QStringList{statement}, params);
}

void Query::replaceStatement(const QStringList &lines, const QVariantMap &params)
{
    close();
    clearSql();
    for (const QString &line : lines)
        addSql(line);
    params_ = params;
}

void Query::openWith(const QStringList &lines, const QVariantMap &params)
{
    replaceStatement(lines, params);
    open();
}

void Query::executeWith(const QString &statement, const QVariantMap &params)
{
    executeWith(QStringList{statement}, params);
}

void Query::executeWith(const QStringList &lines, const QVariantMap &params)
{
    replaceStatement(lines, params);
    execute();
}

sqlite3_stmt *Query::prepare(const QString &text, const char **tail) const
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *rest = nullptr;
    if (sqlite3_prepare_v2(connection_.handle(), utf8.constData(), int(utf8.size()), &stmt, &rest)
        != SQLITE_OK)
        fail(QStringLiteral("语句有误"));
    if (tail)
        *tail = rest;
    return stmt;
}

void Query::bindParams(sqlite3_stmt *stmt) const
{
    for (auto it = params_.cbegin(); it != params_.cend(); ++it) {
        const QByteArray name = (u':' + it.key()).toUtf8();
        if (const int index = sqlite3_bind_parameter_index(stmt, name.constData()))
            bindValue(stmt, index, it.value());
    }
}

void Query::open()
{
    close();
    stmt_ = prepare(sql());
    bindParams(stmt_);
    const int count = sqlite3_column_count(stmt_);
    columns_.reserve(size_t(count));
    for (int c = 0; c < count; ++c)
        columns_.push_back({columnText(sqlite3_column_name(stmt_, c)),
                            columnText(sqlite3_column_table_name(stmt_, c)),
                            columnText(sqlite3_column_origin_name(stmt_, c))});
    open_ = true;
    try {
        fetchMore(1);
    } catch (...) {
        close();
        throw;
    }
    current_ = 0;
    emit opened();
}

// A statement text may hold several statements; they run as one.
void Query::execute()
{
    close();
    const QByteArray utf8 = sql().toUtf8();
    const char *rest = utf8.constData();
    std::optional<Connection::Transaction> transaction;
    while (rest && *rest) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(connection_.handle(), rest, -1, &stmt, &rest) != SQLITE_OK)
            fail(QStringLiteral("语句有误"));
        if (!stmt)
            break; // only blanks or comments were left
        if (!transaction && rest && QByteArray(rest).trimmed().size() > 0)
            transaction.emplace(connection_);
        bindParams(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            const QString engine = QString::fromUtf8(sqlite3_errmsg(connection_.handle()));
            sqlite3_finalize(stmt);
            throw Error(engine);
        }
        sqlite3_finalize(stmt);
    }
    if (transaction)
        transaction->commit();
}

void Query::close()
{
    const bool wasOpen = open_;
    if (stmt_)
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    open_ = false;
    columns_.clear();
    rows_.clear();
    current_ = 0;
    pending_.reset();
    if (wasOpen)
        emit closed();
}

bool Query::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        rows_.appendFrom(stmt_, int(columns_.size()));
        return true;
    }
    if (rc != SQLITE_DONE) {
        const QString engine = QString::fromUtf8(sqlite3_errmsg(connection_.handle()));
        finishReading();
        throw Error(engine);
    }
    finishReading();
    return false;
}

// Releasing the statement as soon as the last row is read lets other
// programs write to the file again.
void Query::finishReading()
{
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

int Query::fetchMore(int count)
{
    if (!stmt_)
        return 0;
    const int before = fetchedCount();
    while (count-- > 0 && stmt_ && step()) {
    }
    // One row of look-ahead: a result that has just been read to its end
    // releases its statement now rather than at the next fetch, so small
    // results never keep the file locked against other programs.
    if (stmt_)
        step();
    const int after = fetchedCount();
    if (after > before)
        emit rowsFetched(before, after - 1);
    return after - before;
}

void Query::requireOpen() const
{
    if (!open_)
        throw Error(QStringLiteral("%1: 查询没有打开").arg(objectName()));
}

void Query::requireRow() const
{
    requireOpen();
    if (current_ >= fetchedCount())
        throw Error(QStringLiteral("%1: 没有当前记录").arg(objectName()));
}

void Query::first()
{
    requireOpen();
    setCurrentRow(0);
}

void Query::next()
{
    requireOpen();
    if (current_ >= fetchedCount() && !canFetchMore())
        return;
    ++current_;
    if (current_ >= fetchedCount())
        fetchMore(1);
    emit currentChanged(current_);
}

bool Query::eof()
{
    if (!open_)
        return true;
    if (current_ >= fetchedCount())
        fetchMore(current_ - fetchedCount() + 1);
    return current_ >= fetchedCount();
}

int Query::recordCount()
{
    requireOpen();
    while (canFetchMore())
        fetchMore(4096);
    return fetchedCount();
}

void Query::setCurrentRow(int row)
{
    if (row >= fetchedCount() && canFetchMore())
        fetchMore(row - fetchedCount() + 1);
    const int clamped = std::clamp(row, 0, std::max(0, fetchedCount()));
    if (clamped == current_)
        return;
    current_ = clamped;
    emit currentChanged(current_);
}

QString Query::fieldName(int column) const { return columns_.at(size_t(column)).name; }

int Query::fieldIndex(const QString &name) const
{
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    throw Error(QStringLiteral("%1: 找不到字段“%2”").arg(objectName(), name));
}

QString Query::text(int row, int column) const
{
    const RowStore::Field field = rows_.field(size_t(row), column);
    switch (field.type) {
    case RowStore::Type::Null:
        return QString();
    case RowStore::Type::Integer:
        return sql::isMoneyColumn(columns_[size_t(column)].name)
                   ? Money::fromUnits(field.integer).toString()
                   : QString::number(field.integer);
    case RowStore::Type::Real:
        return QString::number(field.real, 'g', 15);
    case RowStore::Type::Text:
        return field.text;
    }
    return QString();
}

QVariant Query::value(int row, int column) const
{
    const RowStore::Field field = rows_.field(size_t(row), column);
    const QString &name = columns_[size_t(column)].name;
    switch (field.type) {
    case RowStore::Type::Null:
        return QVariant();
    case RowStore::Type::Integer:
        return sql::isMoneyColumn(name) ? QVariant::fromValue(Money::fromUnits(field.integer))
                                        : QVariant(field.integer);
    case RowStore::Type::Real:
        return field.real;
    case RowStore::Type::Text:
        if (sql::isDateColumn(columns_[size_t(column)].origin.isEmpty() ? name : columns_[size_t(column)].origin)) {
            if (field.text.size() > 10)
                return QDateTime::fromString(field.text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return fromLedgerDate(field.text);
        }
        return field.text;
    }
    return QVariant();
}

QString Query::fieldText(const QString &name) const
{
    const int column = fieldIndex(name);
    requireRow();
    return text(current_, column);
}

QVariant Query::fieldValue(const QString &name) const
{
    const int column = fieldIndex(name);
    requireRow();
    return value(current_, column);
}

Money Query::fieldMoney(const QString &name) const
{
    const QVariant v = fieldValue(name);
    if (v.isNull())
        throw Error(QStringLiteral("字段“%1”没有值，不能转换成金额").arg(name));
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>();
    return Money::parseOrThrow(v.toString());
}

QDate Query::fieldDate(const QString &name) const
{
    const QVariant v = fieldValue(name);
    if (v.isNull())
        throw Error(QStringLiteral("字段“%1”没有值，不能转换成日期").arg(name));
    const QDate date = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    if (!date.isValid())
        throw Error(QStringLiteral("字段“%1”的值“%2”不是日期").arg(name, v.toString()));
    return date;
}

QString Query::tableOfResult() const
{
    requireOpen();
    QString table;
    for (const Column &column : columns_) {
        if (column.table.isEmpty() || (!table.isEmpty() && column.table != table))
            throw Error(QStringLiteral("%1: 这个结果不能修改").arg(objectName()));
        table = column.table;
    }
    if (table.isEmpty())
        throw Error(QStringLiteral("%1: 这个结果不能修改").arg(objectName()));
    return table;
}

bool Query::hasKeyColumn(const QString &table) const
{
    return sqlite3_table_column_metadata(connection_.handle(), nullptr, table.toUtf8().constData(),
                                         sql::kKeyColumn.toUtf8().constData(), nullptr, nullptr, nullptr,
                                         nullptr, nullptr)
           == SQLITE_OK;
}

qint64 Query::nextKey(const QString &table) const
{
    sqlite3_stmt *stmt = prepare(sql::nextKey(table));
    const bool ok = sqlite3_step(stmt) == SQLITE_ROW;
    const qint64 key = ok ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    if (!ok)
        fail(QStringLiteral("不能取得新记录的编号"));
    return key;
}

void Query::append()
{
    tableOfResult();
    pending_.emplace(columns_.size());
}

void Query::setFieldText(int position, const QString &text)
{
    if (!pending_)
        throw Error(QStringLiteral("%1: 没有正在添加的记录").arg(objectName()));
    if (position < 0 || size_t(position) >= columns_.size())
        throw Error(QStringLiteral("%1: 没有第 %2 列").arg(objectName()).arg(position));
    const QString &origin = columns_[size_t(position)].origin;
    if (origin == sql::kKeyColumn)
        return; // the key is the engine's to fill
    try {
        if (sql::isMoneyColumn(origin))
            (*pending_)[size_t(position)] = text.isEmpty() ? QVariant() : QVariant(Money::parseOrThrow(text).units());
        else if (sql::isDateColumn(origin))
            (*pending_)[size_t(position)] = toLedgerDateOrThrow(text);
        else
            (*pending_)[size_t(position)] = text;
    } catch (const Error &) {
        // A row with a refused field is never stored, not even by a later post.
        pending_.reset();
        throw;
    }
}

void Query::post()
{
    if (!pending_)
        throw Error(QStringLiteral("%1: 没有正在添加的记录").arg(objectName()));
    const QString table = tableOfResult();
    QStringList names;
    for (const Column &column : columns_)
        names << column.origin;
    std::vector<QVariant> &values = *pending_;
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].origin == sql::kKeyColumn)
            values[c] = nextKey(table);
    sqlite3_stmt *stmt = prepare(sql::insertRow(table, names));
    for (size_t c = 0; c < values.size(); ++c)
        bindValue(stmt, int(c) + 1, values[c]);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("不能保存新记录"));
    rows_.append(values);
    pending_.reset();
    const int row = fetchedCount() - 1;
    emit rowsFetched(row, row);
}

void Query::deleteCurrent()
{
    requireRow();
    const QString table = tableOfResult();
    // By the key where the table has one; a table without (fenlei) by every value the row shows.
    const bool byKey = columns_.front().origin == sql::kKeyColumn;
    if (!byKey && hasKeyColumn(table))
        throw Error(QStringLiteral("%1: 这个结果没有记录编号，不能删除").arg(objectName()));
    QStringList origins;
    for (const Column &column : columns_)
        origins << column.origin;
    sqlite3_stmt *stmt = prepare(byKey ? sql::deleteRowByKey(table) : sql::deleteRowByValues(table, origins));
    const int bound = byKey ? 1 : fieldCount();
    for (int column = 0; column < bound; ++column)
        bindField(stmt, column + 1, rows_.field(size_t(current_), column));
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("不能删除这条记录"));
    const int row = current_;
    QStringList names;
    QVariantList values;
    for (int c = 0; c < fieldCount(); ++c) {
        names << columns_[size_t(c)].origin;
        values << storedValue(rows_.field(size_t(row), c));
    }
    rows_.remove(size_t(row));
    emit rowRemoved(row);
    emit rowDeleted(table, names, values);
    if (current_ >= fetchedCount())
        fetchMore(1);
    if (current_ >= fetchedCount() && current_ > 0)
        current_ = fetchedCount() - 1;
    emit currentChanged(current_);
}

} // namespace store
