#pragma once
#include <QByteArray>
#include <QString>

struct sqlite3;

namespace store {

// One open ledger file. Opening never creates the file, keys it and proves
// the key by reading the schema, so a wrong key or a file that is no ledger
// fails here without a byte of the file changing.
class Connection {
public:
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &name() const { return name_; }
    enum class Access { ReadWrite, ReadOnly };
    void open(const QString &path, const QByteArray &key, Access access = Access::ReadWrite);
    // A private database in memory, without key, for rows read from elsewhere.
    void openInMemory();
    // Keys a file that exists and is still empty, to write a new ledger into.
    void openNew(const QString &path, const QByteArray &key);
    void close();
    bool connected() const { return db_ != nullptr; }
    const QString &path() const { return path_; }
    // The key the file was opened with (copies of it are keyed alike).
    const QByteArray &key() const { return key_; }
    sqlite3 *handle() const;

    // How long a statement waits for another program's lock before it fails.
    static constexpr int kBusyTimeoutMs = 5000;
    void setBusyTimeout(int milliseconds);

    // Runs statements that take no values (schema, pragmas); throws on failure.
    void executeScript(const QString &script);
    // Raises an Error holding what and the engine's text.
    [[noreturn]] void fail(const QString &what) const;

    // All or nothing: commits when commit() is called, rolls back otherwise.
    class Transaction {
    public:
        explicit Transaction(Connection &connection);
        ~Transaction();
        void commit();

    private:
        Connection &connection_;
        bool done_ = false;
    };

private:
    void openKeyed(const QString &path, const QByteArray &key, Access access = Access::ReadWrite);
    void openFile(const QString &path, int flags);
    void prepareConnection();

    QString name_;
    QString path_;
    QByteArray key_;
    sqlite3 *db_ = nullptr;
};

} // namespace store
