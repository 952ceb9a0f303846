/*
 * Connection owns one sqlite3 handle. Opening runs open → openKeyed → openFile, then the key, the
 * cipher settings and prepareConnection (busy timeout, connection settings, SQL functions). A
 * probe read comes last. Any failure along the way closes the handle, so a Connection is either
 * fully open or not connected, with path_ and key_ cleared. The SQL functions money, isodate and
 * wholenumber let statements convert text with the application's own rules; they return SQL NULL
 * for NULL and raise an SQL error carrying the Error text. Transaction takes the write lock at
 * once and rolls back unless committed.
 */
#include "connection.h"
#include "dates.h"
#include "error.h"
#include "money.h"
#include "statements.h"

#include <QFileInfo>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

namespace {

QString argumentText(sqlite3_value *value)
{
    // sqlite3_value_text is called before sqlite3_value_bytes, so the byte count is that of the
    // UTF-8 text. A null pointer gives a null QString.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

void reportError(sqlite3_context *context, const Error &error)
{
    const QByteArray message = error.text().toUtf8();
    sqlite3_result_error(context, message.constData(), int(message.size()));
}

// money(text): the exact amount in ten-thousandths; refuses what is no amount.
void moneyFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // NULL passes through as NULL, so an optional column stays empty instead of being refused.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    try {
        sqlite3_result_int64(context, Money::parseOrThrow(argumentText(argv[0])).units());
    } catch (const Error &error) {
        reportError(context, error);
    }
}

// isodate(text): the date as the ledger keeps it; refuses what is no date.
void isodateFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    try {
        const QByteArray iso = toLedgerDateOrThrow(argumentText(argv[0])).toUtf8();
        sqlite3_result_text(context, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
    } catch (const Error &error) {
        reportError(context, error);
    }
}

// wholenumber(text): a whole number such as a sort number; refuses anything else.
void wholenumberFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    bool ok = false;
    const QString text = argumentText(argv[0]);
    // Anything that is not a plain integer, such as "12.5", leaves ok false and is refused.
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return reportError(context, Error(QStringLiteral("“%1”不是有效的整数").arg(text)));
    sqlite3_result_int64(context, number);
}

void registerFunctions(sqlite3 *db)
{
    // Each function takes exactly one argument and is registered on this handle only, so every
    // connection must register them again.
    sqlite3_create_function_v2(db, "wholenumber", 1, SQLITE_UTF8, nullptr, wholenumberFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "money", 1, SQLITE_UTF8, nullptr, moneyFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "isodate", 1, SQLITE_UTF8, nullptr, isodateFunction, nullptr,
                               nullptr, nullptr);
}

} // namespace

Connection::Connection(QString name) : name_(std::move(name)) {}

Connection::~Connection() { close(); }

sqlite3 *Connection::handle() const
{
    // Throwing here means no sqlite call ever receives a null handle.
    if (!db_)
        throw Error(QStringLiteral("%1: 数据库没有连接").arg(name_));
    return db_;
}

void Connection::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(handle(), milliseconds); }

void Connection::fail(const QString &what) const
{
    // sqlite3_errmsg describes the most recent call on this handle, so fail must follow the
    // failing call directly.
    const QString engine = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    throw Error(engine.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, engine));
}

void Connection::open(const QString &path, const QByteArray &key, Access access)
{
    const QString shown = QFileInfo(path).fileName();
    openKeyed(path, key, access);
    try {
        // The first read proves the key; it fails on a wrong key or a file that is no ledger.
        sqlite3_stmt *probe = nullptr;
        int rc = sqlite3_prepare_v2(db_, "select count(*) from sqlite_master", -1, &probe, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(probe);
        // -1 marks a failed read, which is kept apart from a readable file with 0 tables.
        const int tables = rc == SQLITE_ROW ? sqlite3_column_int(probe, 0) : -1;
        sqlite3_finalize(probe);
        if (rc != SQLITE_ROW)
            fail(QStringLiteral("无法打开账本文件 %1（数据库密码不对，或者它不是账本文件）").arg(shown));
        // SQLite reads a file shorter than its header as an empty database.
        if (tables == 0 && QFileInfo(path).size() == 0)
            throw Error(QStringLiteral("无法打开账本文件 %1: 文件是空的，不是账本文件").arg(shown));
        if (tables == 0)
            throw Error(QStringLiteral("无法打开账本文件 %1: 文件已损坏，不是完整的账本文件").arg(shown));
    } catch (...) {
        close();
        throw;
    }
}

// There is no probe here, because an empty new file has no tables and would be refused as damaged.
void Connection::openNew(const QString &path, const QByteArray &key)
{
    openKeyed(path, key);
}

void Connection::openKeyed(const QString &path, const QByteArray &key, Access access)
{
    const QString shown = QFileInfo(path).fileName();
    // Never create: a missing ledger is an error, not a new file.
    openFile(path, access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    try {
        // The key is set before any read; the cipher settings and the connection settings follow
        // it.
        if (sqlite3_key(db_, key.constData(), int(key.size())) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(db_)));
        executeScript(sql::cipherSettings());
        prepareConnection();
    } catch (const Error &error) {
        close();
        throw Error(QStringLiteral("无法打开账本文件 %1（数据库密码不对，或者它不是账本文件）: %2")
                        .arg(shown, error.text()));
    }
    // path_ and key_ are stored only once opening has succeeded.
    path_ = path;
    key_ = key;
}

void Connection::openInMemory()
{
    openFile(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    prepareConnection();
    path_ = QStringLiteral(":memory:");
}

void Connection::openFile(const QString &path, int flags)
{
    // Closing first lets a Connection be reopened without leaking its earlier handle.
    close();
    const QByteArray nativePath = QFile::encodeName(path);
    if (sqlite3_open_v2(nativePath.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even on failure; its message is read before close
        // releases it.
        const QString engine = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        close();
        throw Error(QStringLiteral("无法打开账本文件 %1: %2").arg(QFileInfo(path).fileName(), engine));
    }
}

void Connection::prepareConnection()
{
    setBusyTimeout(kBusyTimeoutMs);
    executeScript(sql::connectionSettings());
    registerFunctions(db_);
}

void Connection::close()
{
    // sqlite3_close_v2 defers the actual close while statements are still unfinalized.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    key_.clear();
}

void Connection::executeScript(const QString &script)
{
    char *message = nullptr;
    if (sqlite3_exec(handle(), script.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
        // The message is allocated by SQLite and must be freed with sqlite3_free; freeing a null
        // pointer is harmless.
        sqlite3_free(message);
        throw Error(text);
    }
}

Connection::Transaction::Transaction(Connection &connection) : connection_(connection)
{
    // "immediate" takes the write lock at the start, so a lock held by another program surfaces
    // here, after the busy timeout, instead of at the first write.
    connection_.executeScript(QStringLiteral("begin immediate"));
}

Connection::Transaction::~Transaction()
{
    // The rollback ignores errors so that the destructor never throws. connected() is checked
    // first because handle() would throw on a closed connection.
    if (!done_ && connection_.connected())
        sqlite3_exec(connection_.handle(), "rollback", nullptr, nullptr, nullptr);
}

void Connection::Transaction::commit()
{
    connection_.executeScript(QStringLiteral("commit"));
    // done_ is set only after a successful commit; if the commit throws, the destructor still
    // rolls back.
    done_ = true;
}

} // namespace store
