/*
 * Runs read jobs against a ledger on one worker thread so the caller never waits on them. run()
 * puts one task in the single waiting slot, replacing and cancelling whatever was there, and wakes
 * loop(), which takes the task, publishes its cancel flag as running_ and hands it to runTask().
 * Each task carries its own shared flag, which the engine's progress handler polls so that a
 * cancelled job's statement ends early. The destructor cancels, sets stopping_ and joins the
 * thread.
 */
#include "backgroundreader.h"
#include "connection.h"
#include "error.h"

#include <QFileInfo>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace store {

namespace {

// Every thousand steps of the engine: a cancelled job's statement ends at once.
int stopWhenCancelled(void *cancelled)
{
    // A nonzero return makes the engine interrupt the statement that is running.
    return static_cast<const std::atomic_bool *>(cancelled)->load() ? 1 : 0;
}

} // namespace

BackgroundReader::BackgroundReader() = default;

BackgroundReader::~BackgroundReader()
{
    {
        const std::lock_guard lock(mutex_);
        // Cancelling first ends a running job's statement, so the join below does not wait out a
        // long read.
        cancelLocked();
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void BackgroundReader::cancelLocked()
{
    // Only one task ever waits; a newer run() or cancel() simply drops it.
    waiting_.reset();
    if (running_)
        running_->store(true);
}

void BackgroundReader::cancel()
{
    const std::lock_guard lock(mutex_);
    cancelLocked();
}

void BackgroundReader::run(const QString &path, const QByteArray &key, Job job, Failed failed)
{
    {
        const std::lock_guard lock(mutex_);
        cancelLocked();
        // The absolute path lets runTask reuse the connection when the same file is named another
        // way; the fresh flag keeps the earlier cancel from reaching this job.
        waiting_ = Task{QFileInfo(path).absoluteFilePath(), key, std::move(job), std::move(failed),
                        std::make_shared<std::atomic_bool>(false)};
        // The thread starts with the first run and lives until the destructor.
        if (!thread_.joinable())
            thread_ = std::thread([this] { loop(); });
    }
    wake_.notify_all();
}

void BackgroundReader::loop()
{
    std::unique_ptr<Connection> connection;
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wakeups, and stopping_ wins over a waiting task.
            wake_.wait(lock, [this] { return stopping_ || waiting_; });
            if (stopping_)
                break;
            task = std::move(*waiting_);
            waiting_.reset();
            // Set under the same lock that took the task, so a cancel() in between still reaches
            // it.
            running_ = task.cancelled;
        }
        runTask(connection, task);
        const std::lock_guard lock(mutex_);
        // Cleared so that a later cancel never touches a finished job's flag.
        running_.reset();
    }
    // Closed on the thread that used it.
    connection.reset();
}

void BackgroundReader::runTask(std::unique_ptr<Connection> &connection, const Task &task)
{
    try {
        // Reopens when the path or key differs, or when an earlier failure dropped the connection.
        if (!connection || connection->path() != task.path || connection->key() != task.key) {
            connection = std::make_unique<Connection>(QStringLiteral("background reader"));
            connection->open(task.path, task.key, Connection::Access::ReadOnly);
        }
        // The task holds the flag's shared_ptr for the whole job, so the pointer handed to the
        // engine stays valid.
        sqlite3_progress_handler(connection->handle(), 1000, stopWhenCancelled, task.cancelled.get());
        task.job(*connection, *task.cancelled);
        sqlite3_progress_handler(connection->handle(), 0, nullptr, nullptr);
    } catch (const std::exception &error) {
        // A connection that is still open is kept; otherwise it is dropped so the next task opens
        // it again.
        if (connection && connection->connected())
            sqlite3_progress_handler(connection->handle(), 0, nullptr, nullptr);
        else
            connection.reset();
        // An Error's own text is preferred over what().
        const auto *known = dynamic_cast<const Error *>(&error);
        task.failed(known ? known->text() : QString::fromLocal8Bit(error.what()));
    }
}

} // namespace store
