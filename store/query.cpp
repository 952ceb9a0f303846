#include "query.h"
#include "backgroundreader.h"
#include "connection.h"
#include "dates.h"
#include "error.h"
#include "money.h"
#include "statements.h"

#include <QDateTime>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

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
    } else if (value.typeId() == QMetaType::Double) {
        sqlite3_bind_double(stmt, index, value.toDouble());
    } else if (value.typeId() == QMetaType::QDate) {
        const QByteArray iso = value.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(stmt, index, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

struct Finalize {
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

QString columnText(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

sqlite3_stmt *prepareOn(const Connection &connection, const QString &who, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), utf8.constData(), int(utf8.size()), &stmt, nullptr)
        != SQLITE_OK)
        connection.fail(QStringLiteral("%1 语句有误").arg(who));
    return stmt;
}

// The extra values (a window's place) come on top of the statement's own.
void bindParamsOf(sqlite3_stmt *stmt, const QVariantMap &params, const QVariantMap &extra)
{
    for (const QVariantMap *values : {&params, &extra})
        for (auto it = values->cbegin(); it != values->cend(); ++it) {
            const QByteArray name = (u':' + it.key()).toUtf8();
            if (const int index = sqlite3_bind_parameter_index(stmt, name.constData()))
                bindValue(stmt, index, it.value());
        }
}

// The statement is finished before this returns, so no read outlasts it.
void readRows(const Connection &connection, const QString &who, const QString &statement,
              const QVariantMap &params, const QVariantMap &extra, RowStore &rows)
{
    sqlite3_stmt *stmt = prepareOn(connection, who, statement);
    bindParamsOf(stmt, params, extra);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows.appendFrom(stmt, sqlite3_column_count(stmt));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        connection.fail(QStringLiteral("%1 不能读取结果").arg(who));
}

// The values that place a window of rows in a result read in windows.
QVariantMap windowPlace(int skip, int limit)
{
    return {{QStringLiteral("qlv_limit"), limit}, {QStringLiteral("qlv_skip"), skip}};
}

int countIn(const RowStore &counted) { return counted.size() == 1 ? int(counted.field(0, 0).integer) : 0; }

// The engine's steps a result read in the background may take on the
// window's thread, in thousands: a few milliseconds.
int foregroundSteps = 150;
Query::Pause backgroundPause;

// Stops a statement once it has taken its steps.
struct StepBudget {
    int left;
    bool spent = false;
    static int tick(void *self)
    {
        auto *budget = static_cast<StepBudget *>(self);
        budget->spent = --budget->left < 0;
        return budget->spent ? 1 : 0;
    }
};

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

// What the reader's thread hands over, taken on the window's thread.
struct Query::BackgroundRead {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<RowStore> firstRows;
    std::optional<int> count;
    std::optional<std::vector<DayStart>> dayStarts;
    std::optional<QString> error;
    bool finished = false;
};

// The reader's thread goes first: it reaches this query while it runs.
Query::~Query() { reader_.reset(); }

int Query::setForegroundStepsForTesting(int thousands) { return std::exchange(foregroundSteps, thousands); }

void Query::setBackgroundPauseForTesting(Pause pause) { backgroundPause = std::move(pause); }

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

sqlite3_stmt *Query::prepare(const QString &text) const { return prepareOn(connection_, objectName(), text); }

void Query::bindParams(sqlite3_stmt *stmt, const QVariantMap &extra) const { bindParamsOf(stmt, params_, extra); }

void Query::open()
{
    close();
    readColumns();
    open_ = true;
    try {
        // Another connection would not see what a transaction still open here wrote.
        if (readsInBackground_ && sql::scansWholeLedger(sql()) && sqlite3_get_autocommit(connection_.handle())) {
            openInSteps();
        } else {
            Window first;
            readWindow(0, first.rows);
            countRows(first.rows);
            windows_.push_back(std::move(first));
        }
    } catch (...) {
        close();
        throw;
    }
    current_ = 0;
    emit opened();
}

void Query::readColumns()
{
    sqlite3_stmt *stmt = prepare(sql());
    const int count = sqlite3_column_count(stmt);
    columns_.reserve(size_t(count));
    for (int c = 0; c < count; ++c)
        columns_.push_back({columnText(sqlite3_column_name(stmt, c)),
                            columnText(sqlite3_column_table_name(stmt, c)),
                            columnText(sqlite3_column_origin_name(stmt, c))});
    sqlite3_finalize(stmt);
}

// A short result counts itself in its first window; the list of every
// record is counted by the month totals; any other result by the engine.
void Query::countRows(const RowStore &firstWindow)
{
    const sql::DaySeek *seek = sql::daySeekOf(sql());
    if (!sql::readsInWindows(sql()) || firstWindow.size() < size_t(kWindowRows)) {
        count_ = int(firstWindow.size());
        return;
    }
    RowStore counted;
    readInto(countOf(seek), {}, counted);
    count_ = countIn(counted);
}

QString Query::countOf(const sql::DaySeek *seek) const { return seek ? seek->count : sql::countOf(sql()); }

// What takes a moment is read here, the rest on the reader's thread.
void Query::openInSteps()
{
    Window first;
    if (!readWithin(sql::windowOf(sql()), windowPlace(0, kWindowRows), first.rows))
        return readRestInBackground(true);
    count_ = int(first.rows.size());
    windows_.push_back(std::move(first));
    if (count_ < kWindowRows)
        return;
    RowStore counted;
    if (!readWithin(countOf(sql::daySeekOf(sql())), {}, counted))
        return readRestInBackground(false);
    count_ = countIn(counted);
}

// False, with no rows, when the statement took its steps before it ended.
bool Query::readWithin(const QString &statement, const QVariantMap &extra, RowStore &rows) const
{
    if (foregroundSteps <= 0)
        return false;
    StepBudget budget{foregroundSteps};
    sqlite3_progress_handler(connection_.handle(), 1000, &StepBudget::tick, &budget);
    try {
        readInto(statement, extra, rows);
    } catch (const Error &) {
        sqlite3_progress_handler(connection_.handle(), 0, nullptr, nullptr);
        if (!budget.spent)
            throw;
        rows.clear();
        return false;
    }
    sqlite3_progress_handler(connection_.handle(), 0, nullptr, nullptr);
    return true;
}

// The thread reads from a copy of the statement and its values; what it
// finds comes back to this thread by the event loop, or by waitForRead.
void Query::readRestInBackground(bool firstRows)
{
    auto read = std::make_shared<BackgroundRead>();
    reading_ = read;
    if (!reader_)
        reader_ = std::make_unique<BackgroundReader>();
    const auto handOver = [this, read](const std::function<void(BackgroundRead &)> &fill, bool finished) {
        {
            const std::lock_guard lock(read->mutex);
            fill(*read);
            read->finished = read->finished || finished;
        }
        read->ended.notify_all();
        QMetaObject::invokeMethod(this, [this, read] { takeArrivals(read); }, Qt::QueuedConnection);
    };
    const QString who = objectName();
    const QString window = sql::windowOf(sql());
    // A list entered by its days counts them as it counts its rows.
    const sql::DaySeek *seek = sql::daySeekOf(sql());
    const QString counting = seek ? seek->perDay : sql::countOf(sql());
    const QVariantMap params = params_;
    reader_->run(
        connection_.path(), connection_.key(),
        [=](Connection &connection, const std::atomic_bool &cancelled) {
            if (firstRows) {
                if (backgroundPause)
                    backgroundPause(cancelled);
                RowStore rows;
                readRows(connection, who, window, params, windowPlace(0, kWindowRows), rows);
                const bool whole = rows.size() < size_t(kWindowRows);
                handOver([&](BackgroundRead &r) { r.firstRows = std::move(rows); }, whole);
                if (whole || cancelled)
                    return;
            }
            if (backgroundPause)
                backgroundPause(cancelled);
            RowStore counted;
            readRows(connection, who, counting, params, {}, counted);
            int rows = 0;
            std::optional<std::vector<DayStart>> starts;
            if (seek)
                starts = dayStartsOf(counted, rows);
            else
                rows = countIn(counted);
            handOver(
                [&](BackgroundRead &r) {
                    r.count = rows;
                    r.dayStarts = std::move(starts);
                },
                true);
        },
        [=](const QString &error) { handOver([&](BackgroundRead &r) { r.error = error; }, true); });
}

void Query::takeArrivals(const std::shared_ptr<BackgroundRead> &read)
{
    if (read != reading_)
        return; // a read this query has since closed or replaced
    std::optional<RowStore> rows;
    std::optional<int> count;
    std::optional<std::vector<DayStart>> dayStarts;
    std::optional<QString> error;
    {
        const std::lock_guard lock(read->mutex);
        rows.swap(read->firstRows);
        count.swap(read->count);
        dayStarts.swap(read->dayStarts);
        error.swap(read->error);
        if (read->finished)
            reading_.reset();
    }
    if (rows) {
        count_ = int(rows->size());
        Window first;
        first.rows = std::move(*rows);
        windows_.push_back(std::move(first));
    }
    if (count)
        count_ = *count;
    if (dayStarts)
        dayStarts_ = std::move(*dayStarts);
    if (rows || count)
        emit rowsArrived();
    if (error)
        emit readFailed(*error);
}

void Query::waitForRead()
{
    const std::shared_ptr<BackgroundRead> read = reading_;
    if (!read)
        return;
    {
        std::unique_lock lock(read->mutex);
        read->ended.wait(lock, [&] { return read->finished; });
    }
    takeArrivals(read);
}

// Read the first time a list seekable by day is entered past its start.
void Query::readDayStarts(const sql::DaySeek &seek) const
{
    RowStore days;
    readInto(seek.perDay, {}, days);
    int rows = 0;
    dayStarts_ = dayStartsOf(days, rows);
}

std::vector<Query::DayStart> Query::dayStartsOf(const RowStore &days, int &rows)
{
    std::vector<DayStart> starts;
    starts.reserve(days.size());
    rows = 0;
    for (size_t day = 0; day < days.size(); ++day) {
        starts.push_back({days.field(day, 0).text, rows});
        rows += int(days.field(day, 1).integer);
    }
    return starts;
}

// A list seekable by day starts reading on the day that holds the first row;
// any other result skips the rows before it, or is one window when it cannot.
void Query::readWindow(int first, RowStore &rows) const
{
    if (!sql::readsInWindows(sql())) {
        readInto(sql(), {}, rows);
        return;
    }
    const sql::DaySeek *seek = sql::daySeekOf(sql());
    if (!seek || first == 0) {
        readInto(sql::windowOf(sql()), windowPlace(first, kWindowRows), rows);
        return;
    }
    if (dayStarts_.empty())
        readDayStarts(*seek);
    const auto after = std::upper_bound(dayStarts_.cbegin(), dayStarts_.cend(), first,
                                        [](int row, const DayStart &day) { return row < day.row; });
    if (after == dayStarts_.cbegin())
        return; // no day holds the row: the file lost it since the count
    const DayStart &day = *std::prev(after);
    QVariantMap place = windowPlace(first - day.row, kWindowRows);
    place.insert(QStringLiteral("day"), day.day);
    readInto(seek->fromDay, place, rows);
}

void Query::readInto(const QString &statement, const QVariantMap &extra, RowStore &rows) const
{
    readRows(connection_, objectName(), statement, params_, extra, rows);
}

const Query::Window &Query::windowOf(int row) const
{
    ++useClock_;
    for (Window &window : windows_)
        if (row >= window.first && size_t(row - window.first) < window.rows.size()) {
            window.lastUse = useClock_;
            return window;
        }
    if (windows_.size() >= kWindowsKept)
        windows_.erase(std::min_element(windows_.begin(), windows_.end(),
                                        [](const Window &a, const Window &b) { return a.lastUse < b.lastUse; }));
    Window window;
    window.first = sql::readsInWindows(sql()) ? row - row % kWindowRows : 0;
    window.lastUse = useClock_;
    if (!readWindowFromTheEnd(window))
        readWindow(window.first, window.rows);
    windows_.push_back(std::move(window));
    return windows_.back();
}

// A window in the second half of a long result is nearer its end: read in
// the opposite order, the rows after it are skipped instead of those before.
bool Query::readWindowFromTheEnd(Window &window) const
{
    const QString reversed = sql::reversedOf(sql());
    if (reversed.isEmpty() || window.first <= count_ / 2)
        return false;
    const int end = std::min(window.first + kWindowRows, count_);
    readInto(sql::windowOf(reversed),
             windowPlace(count_ - end, end - window.first),
             window.rows);
    window.reversed = true;
    return true;
}

RowStore::Field Query::Window::field(int row, int column) const
{
    const size_t offset = size_t(row - first);
    return rows.field(reversed ? rows.size() - 1 - offset : offset, column);
}

// A row that another program's change has taken out of the file since the
// result was counted reads as empty until the list is read again.
RowStore::Field Query::field(int row, int column) const
{
    const Window &window = windowOf(row);
    if (size_t(row - window.first) >= window.rows.size())
        return {};
    return window.field(row, column);
}

void Query::forgetRows() { windows_.clear(); }

// A statement text may hold several statements; they run as one.
void Query::execute()
{
    close();
    const QByteArray utf8 = sql().toUtf8();
    const char *rest = utf8.constData();
    std::optional<Connection::Transaction> transaction;
    while (rest && *rest) {
        sqlite3_stmt *prepared = nullptr;
        if (sqlite3_prepare_v2(connection_.handle(), rest, -1, &prepared, &rest) != SQLITE_OK)
            fail(QStringLiteral("语句有误"));
        if (!prepared)
            break; // only blanks or comments were left
        // Finalized on every way out: a statement left behind would keep the connection from closing.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(prepared, &sqlite3_finalize);
        // Several statements are one transaction: their own, or the caller's.
        if (!transaction && rest && QByteArray(rest).trimmed().size() > 0 && sqlite3_get_autocommit(connection_.handle()))
            transaction.emplace(connection_);
        bindParams(stmt.get());
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw Error(QString::fromUtf8(sqlite3_errmsg(connection_.handle())));
    }
    if (transaction)
        transaction->commit();
}

void Query::close()
{
    const bool wasOpen = open_;
    if (reader_)
        reader_->cancel();
    reading_.reset();
    open_ = false;
    columns_.clear();
    count_ = 0;
    current_ = 0;
    dayStarts_.clear();
    forgetRows();
    pending_.reset();
    if (wasOpen)
        emit closed();
}

void Query::requireOpen() const
{
    if (!open_)
        throw Error(QStringLiteral("%1: 查询没有打开").arg(objectName()));
}

void Query::requireRow() const
{
    requireOpen();
    if (current_ >= count_)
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
    if (current_ >= count_)
        return;
    ++current_;
    emit currentChanged(current_);
}

void Query::setCurrentRow(int row)
{
    const int clamped = std::clamp(row, 0, std::max(0, count_));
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

QString Query::text(int row, int column) const { return shownText(field(row, column), column); }

QString Query::shownText(const RowStore::Field &field, int column) const
{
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
    const RowStore::Field field = this->field(row, column);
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

bool Query::readForward(const std::vector<int> &columns,
                        const std::function<bool(const QStringList &)> &row) const
{
    requireOpen();
    const Statement stmt(prepare(sql()));
    bindParams(stmt.get());
    QStringList texts;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        texts.clear();
        for (const int column : columns)
            texts << shownText(RowStore::fieldOf(stmt.get(), column), column);
        if (!row(texts))
            return false;
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("不能读取结果"));
    return true;
}

// The count is checked against the row it names: a record another program
// moved since the result was counted is not found rather than misplaced.
int Query::rowOfKey(qint64 key)
{
    requireOpen();
    waitForRead(); // the row is placed in the whole count
    const QString place = sql::placeOf(sql());
    if (place.isEmpty())
        return walkToKey(key);
    RowStore counted;
    readInto(place, {{QStringLiteral("qlv_key"), key}}, counted);
    const int row = counted.size() == 1 ? int(counted.field(0, 0).integer) : -1;
    return row >= 0 && row < count_ && value(row, keyColumn()).toLongLong() == key ? row : -1;
}

// A result without the record number (a period's records) holds no key.
int Query::walkToKey(qint64 key) const
{
    const int column = keyColumn();
    if (column < 0 || count_ > kWalkedRows)
        return -1;
    for (int row = 0; row < count_; ++row)
        if (value(row, column).toLongLong() == key)
            return row;
    return -1;
}

int Query::keyColumn() const
{
    const auto key = std::find_if(columns_.cbegin(), columns_.cend(),
                                  [](const Column &column) { return column.origin == sql::kKeyColumn; });
    return key == columns_.cend() ? -1 : int(key - columns_.cbegin());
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
    waitForRead(); // the result is counted anew from its whole count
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
    pending_.reset();
    // The new row takes its place in the result's order: the result is counted anew.
    forgetRows();
    dayStarts_.clear();
    countRows(windowOf(0).rows);
    emit rowsChanged();
}

// Every column of the current row as the ledger holds it now (another
// program may have changed it since this result was read).
void Query::readStoredRow(const QString &table, QStringList &columns, QVariantList &values) const
{
    sqlite3_stmt *stmt = prepare(sql::rowByKey(table));
    bindField(stmt, 1, field(current_, 0));
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            columns << columnText(sqlite3_column_name(stmt, c));
            values << storedValue(RowStore::fieldOf(stmt, c));
        }
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE)
        throw Error(QStringLiteral("%1: 这条记录已经不在账本里了").arg(objectName()));
    if (rc != SQLITE_ROW)
        fail(QStringLiteral("不能删除这条记录"));
}

// Only a deletion that took exactly this one record counts: a record another
// program has deleted first is a failure. What rowDeleted reports is read in
// the same transaction as the deletion.
void Query::deleteCurrent()
{
    requireRow();
    waitForRead(); // the rows after it move up in the whole count
    const QString table = tableOfResult();
    // By the key where the table has one; a table without (fenlei) by every value the row shows.
    const bool byKey = columns_.front().origin == sql::kKeyColumn;
    if (!byKey && hasKeyColumn(table))
        throw Error(QStringLiteral("%1: 这个结果没有记录编号，不能删除").arg(objectName()));
    Connection::Transaction transaction(connection_);
    QStringList origins;
    QVariantList values;
    if (byKey) {
        readStoredRow(table, origins, values);
    } else {
        for (int c = 0; c < fieldCount(); ++c) {
            origins << columns_[size_t(c)].origin;
            values << storedValue(field(current_, c));
        }
    }
    sqlite3_stmt *stmt = prepare(byKey ? sql::deleteRowByKey(table) : sql::deleteRowByValues(table, origins));
    const int bound = byKey ? 1 : fieldCount();
    for (int column = 0; column < bound; ++column)
        bindField(stmt, column + 1, field(current_, column));
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("不能删除这条记录"));
    // Another program may have taken the record meanwhile: nothing went, so nothing is reported as gone.
    if (sqlite3_changes(connection_.handle()) != 1)
        throw Error(QStringLiteral("%1: 这条记录已经不在账本里了").arg(objectName()));
    transaction.commit();
    const int row = current_;
    takeOutRow(row);
    emit rowRemoved(row);
    emit rowDeleted(table, origins, values);
    if (current_ >= count_ && current_ > 0)
        current_ = count_ - 1;
    emit currentChanged(current_);
}

// The rows after the deleted one move up; a day left without records keeps a
// start equal to the next day's and is never chosen again.
void Query::takeOutRow(int row)
{
    --count_;
    for (DayStart &day : dayStarts_)
        if (day.row > row)
            --day.row;
    forgetRows();
}

} // namespace store
