#pragma once
#include "rowstore.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace store {

namespace sql {
struct DaySeek;
}
class BackgroundReader;
class Connection;
class Money;

// A named statement on one connection. Its result is read in short windows
// of rows, each by a statement that is finished before the read returns, so
// the file is never held between user actions. Opening learns the number of
// rows; a bounded cache keeps the windows read last, whatever the size of
// the result.
//
// A query may read in the background: a result that scans the whole ledger
// (a search) then reads here only what takes a moment, and its first rows
// or its count, when they take longer, on a thread of its own; open()
// returns at once and rowsArrived() tells when more is known.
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

    // --- reading in the background ---
    void setReadsInBackground(bool on) { readsInBackground_ = on; }
    // True while the first rows or the count are still being read: the
    // count so far is the rows known.
    bool isReading() const { return reading_ != nullptr; }
    // Until the read in the background has ended and its rows are counted.
    void waitForRead();
    // How much of the engine's work (in thousands of its steps) a result
    // read in the background may take here before the rest moves to the
    // thread; 0 moves all of it. Returns the amount it replaces.
    static int setForegroundStepsForTesting(int thousands);
    // Run on the thread before each of its statements, to slow it; it
    // should return once its read is cancelled.
    using Pause = std::function<void(const std::atomic_bool &cancelled)>;
    static void setBackgroundPauseForTesting(Pause pause);

    // --- rows ---
    void first();
    void next();
    bool eof() const { return !open_ || current_ >= count_; }
    int recordCount() const { return open_ ? count_ : 0; }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);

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

    // --- reading a whole result once ---
    // Runs the statement anew and steps it from its first row to its last,
    // handing row the texts of those columns as text() shows them; false
    // from row stops. One statement, finished before this returns, however
    // it ends. Returns whether every row was handed over.
    bool readForward(const std::vector<int> &columns, const std::function<bool(const QStringList &)> &row) const;
    // The row of the result that holds the record with that key, found by
    // counting the rows before it; -1 when the result does not hold it.
    // Waits for a read in the background first.
    int rowOfKey(qint64 key);

    // --- writes through the result ---
    void append();
    void setFieldText(int position, const QString &text);
    void post();
    void deleteCurrent();

signals:
    void opened();
    void closed();
    void rowRemoved(int row);
    // After a successful deleteCurrent: the row as it was stored, column by column.
    void rowDeleted(const QString &table, const QStringList &columns, const QVariantList &values);
    // A row posted through the result: it is counted and placed anew.
    void rowsChanged();
    void currentChanged(int row);
    // The first rows or the whole count came from the background.
    void rowsArrived();
    // The background read failed; the rows known so far stay.
    void readFailed(const QString &text);

private:
    struct Column {
        QString name;
        QString table;  // the table and column it comes from, when it is one
        QString origin;
    };

    // Rows [first, first + size) of the result as last read.
    struct Window {
        int first = 0;
        RowStore rows;
        bool reversed = false; // read from the end of the result: its last row comes first
        quint64 lastUse = 0;
        RowStore::Field field(int row, int column) const;
    };
    // Where each day of a list seekable by its day counts starts.
    struct DayStart {
        QString day;
        int row;
    };

    struct BackgroundRead;

    void replaceStatement(const QStringList &lines, const QVariantMap &params);
    sqlite3_stmt *prepare(const QString &text) const;
    void bindParams(sqlite3_stmt *stmt, const QVariantMap &extra = {}) const;
    void readColumns();
    void countRows(const RowStore &firstWindow);
    QString countOf(const sql::DaySeek *seek) const;
    void openInSteps();
    bool readWithin(const QString &statement, const QVariantMap &extra, RowStore &rows) const;
    void readRestInBackground(bool firstRows);
    void takeArrivals(const std::shared_ptr<BackgroundRead> &read);
    void readDayStarts(const sql::DaySeek &seek) const;
    // Where each day starts, from the number of rows of each day, newest first.
    static std::vector<DayStart> dayStartsOf(const RowStore &days, int &rows);
    void readWindow(int first, RowStore &rows) const;
    bool readWindowFromTheEnd(Window &window) const;
    void readInto(const QString &statement, const QVariantMap &extra, RowStore &rows) const;
    const Window &windowOf(int row) const;
    RowStore::Field field(int row, int column) const;
    QString shownText(const RowStore::Field &field, int column) const;
    int walkToKey(qint64 key) const;
    int keyColumn() const; // -1 when the result lacks the record number
    void forgetRows();
    void takeOutRow(int row);
    void readStoredRow(const QString &table, QStringList &columns, QVariantList &values) const;
    void requireOpen() const;
    void requireRow() const;
    QString tableOfResult() const;
    bool hasKeyColumn(const QString &table) const;
    qint64 nextKey(const QString &table) const;
    [[noreturn]] void fail(const QString &what) const;

    static constexpr int kWindowRows = 128;
    static constexpr size_t kWindowsKept = 16;
    // A result no placed count can enter is walked for a key only when it is this short.
    static constexpr int kWalkedRows = 4 * kWindowRows;

    Connection &connection_;
    QStringList lines_;
    QVariantMap params_;
    bool open_ = false;
    std::vector<Column> columns_;
    int count_ = 0;
    int current_ = 0;
    mutable std::vector<DayStart> dayStarts_; // read when a list seekable by day is entered
    mutable std::vector<Window> windows_;
    mutable quint64 useClock_ = 0;
    std::optional<std::vector<QVariant>> pending_;
    bool readsInBackground_ = false;
    std::shared_ptr<BackgroundRead> reading_;
    std::unique_ptr<BackgroundReader> reader_; // made with the first read in the background
};

} // namespace store
