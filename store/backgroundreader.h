#pragma once
#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace store {

class Connection;

// One thread with its own read-only connection to a ledger, for reads that
// would keep the window waiting. Jobs run one at a time; the connection is
// opened with the first job and kept, so only the first pays for the key.
// Between jobs it holds no statement and so no lock on the file.
class BackgroundReader {
public:
    // A job's statements stop with an error once cancelled is set; a job
    // running several checks it between them.
    using Job = std::function<void(Connection &, const std::atomic_bool &cancelled)>;
    // Reached with the text of an error the job or the opening raised.
    using Failed = std::function<void(const QString &)>;

    BackgroundReader();
    ~BackgroundReader(); // cancels and waits for the thread
    BackgroundReader(const BackgroundReader &) = delete;
    BackgroundReader &operator=(const BackgroundReader &) = delete;

    // Runs job over the file at path opened with key, after cancelling
    // whatever job is waiting or running.
    void run(const QString &path, const QByteArray &key, Job job, Failed failed);
    void cancel();

private:
    struct Task {
        QString path;
        QByteArray key;
        Job job;
        Failed failed;
        std::shared_ptr<std::atomic_bool> cancelled;
    };
    void loop();
    void runTask(std::unique_ptr<Connection> &connection, const Task &task);
    void cancelLocked();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Task> waiting_;
    std::shared_ptr<std::atomic_bool> running_; // the cancel flag of the job running now
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace store
