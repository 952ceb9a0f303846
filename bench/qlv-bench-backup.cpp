// Times a backup of a ledger and a restore of it, as "立即备份账本" and the
// restore window run them: qlv-bench-backup LEDGERFOLDER [RUNS]
// Works on a copy of the ledger under TMPDIR. The figures are milliseconds
// (min / median / max); the goals are 3 s for a backup and 5 s for a
// restore (its own "restore" copy of the ledger included) of a million records.
#include "backup.h"
#include "restore.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures {
    double min, median, max;
    double processor; // milliseconds of processor time a run
};

Figures timed(int runs, const std::function<void()> &action, const std::function<void()> &after)
{
    std::vector<double> times;
    double processor = 0;
    for (int i = 0; i < runs; ++i) {
        const std::clock_t cpuStart = std::clock();
        QElapsedTimer timer;
        timer.start();
        action();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        processor += double(std::clock() - cpuStart) / CLOCKS_PER_SEC * 1000;
        after();
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2], times.back(), processor / runs};
}

bool report(const char *what, const Figures &f, double goal, qint64 bytes)
{
    std::printf("%s: %.0f MB, ms min %.0f median %.0f max %.0f, goal %.0f ms %s; processor time %.0f ms a run\n",
                what, double(bytes) / 1e6, f.min, f.median, f.max, goal, f.median <= goal ? "met" : "NOT MET",
                f.processor);
    return f.median <= goal;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qlv-bench-backup LEDGERFOLDER [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    QTemporaryDir work;
    const QString ledgerPath = work.filePath(QStringLiteral("qlv.dll"));
    if (!QFile::copy(QDir(args[1]).filePath(QStringLiteral("qlv.dll")), ledgerPath)) {
        std::fprintf(stderr, "cannot copy the ledger under %s\n", qPrintable(work.path()));
        return 2;
    }
    store::Connection ledger(QStringLiteral("bench"));
    ledger.open(ledgerPath, store::databasePassword());
    const qint64 bytes = QFileInfo(ledgerPath).size();

    QString last;
    const Figures backup = timed(
        runs, [&] { last = store::backUpLedger(ledger, store::BackupReason::Manual); },
        [&] { QFile::remove(last); });
    const QString source = store::backUpLedger(ledger, store::BackupReason::Manual);
    const QString folder = store::backupFolderOf(ledgerPath);
    const Figures restore = timed(
        runs, [&] { store::restoreBackup(ledger, source); },
        [&] {
            for (const store::BackupName &name : store::backupsIn(folder))
                if (name.reason == store::reasonName(store::BackupReason::Restore))
                    QFile::remove(QDir(folder).filePath(name.fileName));
        });
    const bool backupMet = report("backup of the ledger", backup, 3000, bytes);
    const bool restoreMet = report("restore of a backup (a copy of the ledger first)", restore, 5000, bytes);
    return backupMet && restoreMet ? 0 : 1;
}
