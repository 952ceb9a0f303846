// Kills a backup, a reset or a restore at random moments and checks what is
// left: qlv-backup-probe LEDGERFOLDER ACTION ROUNDS   (ACTION: backup, reset, restore)
// Each round works on a fresh copy of the ledger under TMPDIR, runs the step
// in a child (this program, "step" mode), kills it with SIGKILL somewhere in
// its run and then checks: the ledger passes integrity_check; it holds the
// state before the step or the state after it, never a mix; its summary
// tables equal a plain group-by of shouzhi; every file under a backup's name
// opens with the key and passes integrity_check. Run by hand; not a test.
#include "backup.h"
#include "query.h"
#include "restore.h"
#include "settings.h"
#include "statements.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A plain group-by of the records beside each summary table, same columns, names
// (a column's name decides how its text is shown) and order.
const QStringList kSummaryChecks[][2] = {
    {{QStringLiteral("select 日期, 方向, 金额, 笔数, 有金额笔数 from rihuizong order by 1, 2")},
     {QStringLiteral("select 日期, ifnull(方向, '') as 方向, sum(金额) as 金额, count(*) as 笔数, count(金额) as 有金额笔数 "
                     "from shouzhi "
                     "group by 1, 2 order by 1, 2")}},
    {{QStringLiteral("select 月份, 方向, 金额, 笔数, 有金额笔数 from yuehuizong order by 1, 2")},
     {QStringLiteral("select substr(日期, 1, 7) as 月份, ifnull(方向, '') as 方向, sum(金额) as 金额, count(*) as 笔数, "
                     "count(金额) as 有金额笔数 from shouzhi "
                     "group by 1, 2 order by 1, 2")}},
    {{QStringLiteral("select 月份, 方向, 项目, 金额, 笔数, 有金额笔数 from leibiehuizong order by 1, 2, 3")},
     {QStringLiteral("select substr(日期, 1, 7) as 月份, ifnull(方向, '') as 方向, ifnull(项目, '') as 项目, sum(金额) as 金额, "
                     "count(*) as 笔数, count(金额) as 有金额笔数 from shouzhi group by 1, 2, 3 order by 1, 2, 3")}},
};
const QString kState = QStringLiteral("select count(*), ifnull(sum(金额), 0), ifnull(max(编号), 0) from shouzhi");

// A digest of every row of a statement.
QByteArray digest(store::Connection &connection, const QString &statement)
{
    store::Query query(connection, QStringLiteral("probe"));
    query.openWith(statement);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int row = 0; row < query.recordCount(); ++row)
        for (int column = 0; column < query.fieldCount(); ++column)
            hash.addData((query.text(row, column) + u'\t').toUtf8());
    return hash.result().toHex();
}

QString first(store::Connection &connection, const QString &statement)
{
    store::Query query(connection, QStringLiteral("probe"));
    query.openWith(statement);
    QStringList values;
    for (int column = 0; column < query.fieldCount(); ++column)
        values << query.text(0, column);
    return values.join(u'/');
}

// The state of a ledger file, or why it is unsound.
QString stateOf(const QString &path, bool checkSummaries)
try {
    store::Connection connection(QStringLiteral("check"));
    connection.open(path, store::databasePassword());
    if (first(connection, store::sql::kIntegrityCheck) != QLatin1String("ok"))
        return QStringLiteral("INTEGRITY CHECK FAILED");
    if (checkSummaries)
        for (const auto &pair : kSummaryChecks)
            if (digest(connection, pair[0].first()) != digest(connection, pair[1].first()))
                return QStringLiteral("SUMMARY DIFFERS FROM GROUP-BY");
    return first(connection, kState);
} catch (const store::Error &error) {
    return QStringLiteral("CANNOT READ: ") + error.text();
}

int runStep(const QString &folder, const QString &action)
{
    store::Connection ledger(QStringLiteral("step"));
    ledger.open(QDir(folder).filePath(QStringLiteral("qlv.dll")), store::databasePassword());
    if (action == QLatin1String("backup")) {
        store::backUpLedger(ledger, store::BackupReason::Manual);
    } else if (action == QLatin1String("reset")) {
        store::Query records(ledger, QStringLiteral("records"));
        store::runAfterBackup(ledger, store::BackupReason::Reset,
                              [&] { records.executeWith(store::sql::kDeleteAllRecords); });
    } else {
        store::restoreBackup(ledger, QDir(folder).filePath(QStringLiteral("source.dll")));
    }
    return 0;
}

// Sets up a round's folder: the ledger, and for a restore the backup to restore.
void prepare(const QString &master, const QString &source, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(master, QDir(folder).filePath(QStringLiteral("qlv.dll")));
    QFile::copy(source, QDir(folder).filePath(QStringLiteral("source.dll")));
}

// Runs the step in a child; kills it after delayMs unless it ends first. Returns whether it was killed.
bool runChild(const QString &folder, const QString &action, qint64 delayMs, qint64 *tookMs = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        execl(self.constData(), self.constData(), "step", QFile::encodeName(folder).constData(),
              action.toUtf8().constData(), nullptr);
        _exit(127);
    }
    int status = 0;
    bool killed = false;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (delayMs >= 0 && clock.elapsed() >= delayMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            killed = WIFSIGNALED(status);
            break;
        }
        usleep(1000);
    }
    if (tookMs)
        *tookMs = clock.elapsed();
    return killed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("step"))
        return runStep(args[2], args[3]);
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: qlv-backup-probe LEDGERFOLDER backup|reset|restore ROUNDS\n");
        return 2;
    }
    const QString action = args[2];
    const int rounds = args[3].toInt();
    QTemporaryDir work;
    const QString master = QDir(args[1]).filePath(QStringLiteral("qlv.dll"));
    // The backup to restore: the ledger less one year of records, so "after" differs from "before".
    const QString source = work.filePath(QStringLiteral("source.dll"));
    {
        const QString scratch = work.filePath(QStringLiteral("scratch"));
        prepare(master, QString(), scratch);
        store::Connection ledger(QStringLiteral("source"));
        ledger.open(QDir(scratch).filePath(QStringLiteral("qlv.dll")), store::databasePassword());
        store::Query records(ledger, QStringLiteral("source"));
        records.executeWith(QStringLiteral("delete from shouzhi where substr(日期, 1, 4) = "
                                           "(select substr(max(日期), 1, 4) from shouzhi)"));
        QFile::copy(store::backUpLedger(ledger, store::BackupReason::Manual), source);
    }
    const QString folder = work.filePath(QStringLiteral("round"));
    // One whole run gives the state after the step and how long it takes.
    prepare(master, source, folder);
    const QString before = stateOf(QDir(folder).filePath(QStringLiteral("qlv.dll")), false);
    qint64 took = 0;
    runChild(folder, action, -1, &took);
    const QString after = stateOf(QDir(folder).filePath(QStringLiteral("qlv.dll")), false);
    std::printf("%s: whole step %lld ms; before %s, after %s\n", qPrintable(action), took, qPrintable(before),
                qPrintable(after));
    int killed = 0, sawBefore = 0, sawAfter = 0, faults = 0;
    for (int round = 1; round <= rounds; ++round) {
        prepare(master, source, folder);
        const qint64 delay = QRandomGenerator::global()->bounded(took + 1);
        killed += runChild(folder, action, delay);
        const QString state = stateOf(QDir(folder).filePath(QStringLiteral("qlv.dll")), true);
        QStringList problems;
        if (state == before)
            ++sawBefore;
        else if (state == after)
            ++sawAfter;
        else
            problems << QStringLiteral("ledger: %1").arg(state);
        const QString backups = store::backupFolderOf(QDir(folder).filePath(QStringLiteral("qlv.dll")));
        for (const store::BackupName &name : store::backupsIn(backups)) {
            const QString copyState = stateOf(QDir(backups).filePath(name.fileName), false);
            if (copyState != before)
                problems << QStringLiteral("%1: %2").arg(name.fileName, copyState);
        }
        if (!problems.isEmpty()) {
            ++faults;
            std::printf("round %d (kill at %lld ms): %s\n", round, delay, qPrintable(problems.join(QStringLiteral("; "))));
        }
    }
    std::printf("%s: %d rounds, %d killed before the end, ledger before %d / after %d, faults %d\n",
                qPrintable(action), rounds, killed, sawBefore, sawAfter, faults);
    return faults == 0 ? 0 : 1;
}
