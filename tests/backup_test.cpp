// Backups: a copy before every irreversible step, rotation, and the restore.
#include "reviewpages.h"

#include "backup.h"
#include "backupwindow.h"
#include "connection.h"
#include "ledgerfile.h"
#include "readerchild.h"
#include "opendialog.h"
#include "restore.h"
#include "settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

using review::control;
using testing::ProgramUnderTest;

namespace {

// The seven tables compared between the ledger and its copies; content reads them all in this
// order.
const QStringList kTables{"shouzhi", "fenlei", "chushijine", "userpwd", "guanggao", "rihuizong", "yuehuizong"};
// Ordered by key so that two ledgers holding the same records compare equal row by row.
const QString kRecords = QStringLiteral("select 日期,方向,项目,金额,备注 from shouzhi order by 编号");

// Every row of the tables both the ledger and a copy of any version hold.
QList<QList<QStringList>> content(const QString &path)
{
    QList<QList<QStringList>> all;
    for (const QString &table : kTables)
        all << testing::rows(path, QStringLiteral("select * from %1").arg(table));
    return all;
}

QStringList backupNames(const QString &ledgerPath)
{
    QStringList names;
    for (const store::BackupName &name : store::backupsIn(store::backupFolderOf(ledgerPath)))
        names << name.fileName;
    return names;
}

// Every file of the backups folder, hidden ones too (half-written copies).
QStringList filesOfFolder(const QString &ledgerPath)
{
    // Hidden files are listed too, so a leftover half-written copy would make the folder differ
    // from the named backups.
    return QDir(store::backupFolderOf(ledgerPath)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray hashOf(const QString &path)
{
    // Compares the ledger's raw bytes, not only its rows, so even an unchanged-looking rewrite
    // would show.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void addRecords()
{
    // Three records over two days; the integrity check through the shell later expects exactly
    // this count, 3.
    review::addRecord(QStringLiteral("2026-11-30"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("12.5"));
    review::addRecord(QStringLiteral("2026-12-01"), QStringLiteral("收"), QStringLiteral("工资"), QStringLiteral("2000"));
    review::addRecord(QStringLiteral("2026-12-01"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("3"));
}

void clickLink(ProgramUnderTest &p, const char *label)
{
    // The link labels are clicked on the TabSheet8 page, which is shown first.
    ui::showPage(control(p, "TabSheet8"));
    QTest::mouseClick(control(p, label), Qt::LeftButton);
}

// Imports an older Qelvo ledger of two records through the sub-page.
void importOlderLedger(ProgramUnderTest &p)
{
    // An older ledger is made with the current schema under the name qlv.dll in its own folder.
    // Its two records store amounts directly, so 125000 is in ten-thousandths.
    QDir(p.folder.path()).mkpath(QStringLiteral("older"));
    const QString older = p.folder.path() + QStringLiteral("/older/qlv.dll");
    store::createLedger(older, QString(), store::databasePassword());
    testing::execute(older, QStringLiteral("insert into shouzhi(编号,日期,方向,项目,金额,备注) values"
                                           "(1,'2019-03-01','支','餐饮',125000,'早饭'),(2,'2019-03-02','收','工资',1,'')"));
    // The scripted dialog answers the file choice with the older ledger's path while the two
    // buttons are clicked.
    testing::ScriptedOpenDialog chosen;
    chosen.answers << older;
    control<QPushButton>(p, "Button23")->click();
    control<QPushButton>(p, "Button22")->click();
}

void runStep(ProgramUnderTest &p, const QString &step)
{
    // Both steps need a logged-in window; "reset" clicks Label17 and anything else imports the
    // older ledger.
    p.login();
    if (step == QLatin1String("reset"))
        clickLink(p, "Label17");
    else
        importOlderLedger(p);
}

// A ledger of schema version 1 at path, with records.
void writeVersion1Ledger(const QString &path)
{
    // The file is removed and recreated empty so that openNew starts from nothing, then the
    // version-1 schema script runs before the rows go in.
    QFile::remove(path);
    QFile(path).open(QIODevice::WriteOnly);
    store::Connection old(QStringLiteral("v1"));
    old.openNew(path, store::databasePassword());
    QFile schema(QStringLiteral(QLV_SCHEMA_V1));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    old.executeScript(QString::fromUtf8(schema.readAll()));
    // Amounts are in ten-thousandths: 125000 and 80000000.
    old.executeScript(QStringLiteral("insert into chushijine values('2024-01-01', 50000, '开始');"
                                     "insert into userpwd values('');"
                                     "insert into shouzhi values(1, '2024-03-07', '支', '餐饮', '', 125000, '午饭', '');"
                                     "insert into shouzhi values(2, '2024-04-01', '收', '工资', '', 80000000, '', '');"));
}

// The stock sqlcipher shell's answer to statements on a copy, given the key
// and page size as the README tells.
QString shellAnswer(const QString &path, const QString &statements)
{
    // Standard output and errors are joined and trimmed, so a wrong key or page size shows up in
    // the answer instead of vanishing.
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {path});
    shell.write(QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_page_size = 4096;\n%2\n")
                    .arg(QString::fromUtf8(store::databasePassword()), statements)
                    .toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished();
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
}

int modeOf(const QString &path)
{
    struct stat status;
    // Only the permission bits are kept, e.g. 0600; -1 when the path cannot be stat'ed.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The backups folder made unwritable, or too small for a copy: a tmpfs
// mounted over it where this process may mount (as the tests run, as root),
// else what an ordinary user can do (a folder mode; a file size limit).
class Obstacle {
public:
    // "file" puts a plain file where the backups folder belongs, so the folder cannot be created;
    // the other kinds work on a real folder.
    Obstacle(const QString &ledgerPath, const QString &kind) : folder_(store::backupFolderOf(ledgerPath))
    {
        const QByteArray native = QFile::encodeName(folder_);
        if (kind == QLatin1String("file")) {
            QFile(folder_).open(QIODevice::WriteOnly);
            return;
        }
        QDir().mkpath(folder_);
        const bool readOnly = kind == QLatin1String("read-only");
        // A read-only tmpfs makes every write fail. A 16 KiB writable one lets a copy start but
        // not finish, which is the disk-full case.
        mounted_ = ::mount("tmpfs", native.constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                           readOnly ? "mode=0700" : "size=16k,mode=0700") == 0;
        if (mounted_)
            return;
        // Without mount rights, read-only falls back to folder mode 0500: listable, not writable.
        if (readOnly) {
            ::chmod(native.constData(), 0500);
            return;
        }
        // SIGXFSZ is ignored so that passing the file size limit makes the write fail with an
        // error instead of ending the process. The old limit is saved for the destructor.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &limit_);
        struct rlimit small = limit_;
        small.rlim_cur = 16 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
        limited_ = true;
    }
    ~Obstacle()
    {
        // Undoes only what the constructor actually did: the mount or the lowered limit.
        if (mounted_)
            ::umount(QFile::encodeName(folder_).constData());
        if (limited_)
            ::setrlimit(RLIMIT_FSIZE, &limit_);
    }
    // What the message names as the cause of a full disk.
    QString diskFull() const { return limited_ ? QStringLiteral("超过了系统允许的文件大小") : QStringLiteral("磁盘空间不足"); }

private:
    QString folder_;
    bool mounted_ = false;
    bool limited_ = false;
    struct rlimit limit_ {};
};

} // namespace

// Each test builds its own ledger; initTestCase sets the reader program once, before any of them.
class BackupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { store::setReaderProgram(QStringLiteral(QLV_READER)); }
    void eachStepLeavesOneBackupOfTheLedgerBefore_data();
    void eachStepLeavesOneBackupOfTheLedgerBefore();
    void upgradeLeavesOneBackupOfTheOlderLedger();
    void failedBackupStopsTheStep_data();
    void failedBackupStopsTheStep();
    void busyWriterRefusesTheCopy_data();
    void busyWriterRefusesTheCopy();
    void manualBackupTellsWhere();
    void rotationKeepsNewestAutomaticAndEveryManual();
    void restoreBringsBackTheRecordsOnEveryPage();
    void restoreOfAnOlderVersionUpgradesIt();
    void unsoundBackupIsRefused_data();
    void unsoundBackupIsRefused();
};

void BackupTest::eachStepLeavesOneBackupOfTheLedgerBefore_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("reason");
    QTest::newRow("reset") << "reset" << "reset";
    QTest::newRow("history import") << "import" << "import";
}

// Runs one irreversible step and checks it leaves exactly one backup, with no other file in the
// folder. The backup must hold the ledger as it was before the step, with modes 0600 and 0700, and
// open in the stock sqlcipher shell.
void BackupTest::eachStepLeavesOneBackupOfTheLedgerBefore()
{
    QFETCH(QString, step);
    QFETCH(QString, reason);
    ProgramUnderTest p;
    addRecords();
    const auto before = content(p.folder.ledgerPath());
    QCOMPARE(backupNames(p.folder.ledgerPath()), QStringList{});
    runStep(p, step);

    // The ledger must differ afterwards, or the step did not run; the dialog texts are printed to
    // explain a failure.
    QVERIFY2(content(p.folder.ledgerPath()) != before, qPrintable(p.dialogs.texts().join(u'|'))); // the step ran
    const QStringList names = backupNames(p.folder.ledgerPath());
    QCOMPARE(names.size(), 1);
    QCOMPARE(store::parseBackupName(names[0]).reason, reason);
    QCOMPARE(filesOfFolder(p.folder.ledgerPath()), names);
    const QString copy = QDir(store::backupFolderOf(p.folder.ledgerPath())).filePath(names[0]);
    QCOMPARE(content(copy), before);
    QCOMPARE(modeOf(copy), 0600);
    QCOMPARE(modeOf(store::backupFolderOf(p.folder.ledgerPath())), 0700);
    QCOMPARE(shellAnswer(copy, QStringLiteral("pragma integrity_check; select count(*) from shouzhi;")),
             QStringLiteral("ok\n3"));
}

// Constructing TDataModule2 opens and upgrades a version-1 ledger. The single "upgrade" copy must
// still hold version 1 and the earlier rows.
void BackupTest::upgradeLeavesOneBackupOfTheOlderLedger()
{
    testing::LedgerFolder folder;
    writeVersion1Ledger(folder.ledgerPath());
    const auto before = content(folder.ledgerPath());
    {
        TDataModule2 module;
        QCOMPARE(testing::rows(folder.ledgerPath(), store::sql::kLedgerVersion),
                 QList<QStringList>{{QString::number(store::sql::kSchemaVersion)}});
    }
    const QStringList names = backupNames(folder.ledgerPath());
    QCOMPARE(names.size(), 1);
    QCOMPARE(store::parseBackupName(names[0]).reason, QStringLiteral("upgrade"));
    const QString copy = QDir(store::backupFolderOf(folder.ledgerPath())).filePath(names[0]);
    QCOMPARE(content(copy), before);
    QCOMPARE(testing::rows(copy, store::sql::kLedgerVersion), QList<QStringList>{{QStringLiteral("1")}});
    // A ledger already up to date is not copied again.
    { TDataModule2 module; }
    QCOMPARE(backupNames(folder.ledgerPath()), names);
}

void BackupTest::failedBackupStopsTheStep_data()
{
    // Six rows: each of two steps against each of three obstacles; stepText is the step's name as
    // it ends the message.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("stepText");
    QTest::addColumn<QString>("obstacle");
    for (const char *step : {"reset", "import"})
        for (const char *obstacle : {"file", "read-only", "disk full"})
            QTest::addRow("%s, %s", step, obstacle)
                << step << (QLatin1String(step) == QLatin1String("reset") ? "初始化" : "导入") << obstacle;
}

void BackupTest::failedBackupStopsTheStep()
{
    QFETCH(QString, step);
    QFETCH(QString, stepText);
    QFETCH(QString, obstacle);
    ProgramUnderTest p;
    addRecords();
    // Enough records that a copy does not fit in the small folder.
    testing::execute(p.folder.ledgerPath(),
                     QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                    "insert into shouzhi(编号,日期,方向,项目,金额,备注) "
                                    "select i + 10, '2025-01-01', '支', '餐饮', i, printf('%.40c', '*') from n"));
    const auto before = content(p.folder.ledgerPath());
    const QByteArray ledgerBytes = hashOf(p.folder.ledgerPath());
    QString cause;
    {
        Obstacle blocked(p.folder.ledgerPath(), obstacle);
        runStep(p, step);
        // The cause is chosen while the obstacle is still in place, because the disk-full text
        // depends on which way the limit was set.
        cause = obstacle == QLatin1String("file")        ? QStringLiteral("不能建立备份文件夹")
                : obstacle == QLatin1String("read-only") ? QStringLiteral("不能写入")
                                                         : blocked.diskFull();
        // After a refused copy no file, not even a hidden partial one, is left in the folder; with
        // the "file" obstacle there is no folder to list.
        if (obstacle != QLatin1String("file"))
            QCOMPARE(filesOfFolder(p.folder.ledgerPath()), QStringList{});
    }
    // The message is read after the obstacle is gone. It must name the cause and say that the step
    // did not run and the ledger is unchanged; the hash proves the bytes are untouched.
    const QString message = p.dialogs.texts().last();
    QVERIFY2(message.startsWith(QStringLiteral("不能备份账本：")) && message.contains(cause)
                 && message.endsWith(stepText + QStringLiteral("没有进行，账本没有改变。")),
             qPrintable(message));
    QCOMPARE(content(p.folder.ledgerPath()), before);
    QCOMPARE(hashOf(p.folder.ledgerPath()), ledgerBytes);
}

// Another program in the middle of a write: the copy waits the busy timeout
// and is refused; nothing is written, nothing changes.
void BackupTest::busyWriterRefusesTheCopy_data()
{
    // The manual backup message ends at the cause, while the reset one adds that reset did not
    // run.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    QTest::newRow("manual") << "Label_beifen" << "不能备份账本：账本正被另一个程序写入，等待 5 秒后仍未结束。";
    QTest::newRow("reset") << "Label17"
                           << "不能备份账本：账本正被另一个程序写入，等待 5 秒后仍未结束。为了不丢失数据，初始化没有进行，账本没有改变。";
}

void BackupTest::busyWriterRefusesTheCopy()
{
    QFETCH(QString, link);
    QFETCH(QString, expected);
    ProgramUnderTest p;
    addRecords();
    const auto before = content(p.folder.ledgerPath());
    p.login();
    store::Connection other(QStringLiteral("other"));
    // A second connection holds the write lock through begin immediate, so the copy waits out the
    // busy timeout. The lock is released only after the click returns.
    other.open(p.folder.ledgerPath(), store::databasePassword());
    other.executeScript(QStringLiteral("begin immediate"));
    clickLink(p, link.toLatin1().constData());
    other.close();

    QCOMPARE(p.dialogs.texts().last(), expected);
    QCOMPARE(filesOfFolder(p.folder.ledgerPath()), QStringList{});
    QCOMPARE(content(p.folder.ledgerPath()), before);
}

void BackupTest::manualBackupTellsWhere()
{
    ProgramUnderTest p;
    addRecords();
    p.login();
    clickLink(p, "Label_beifen");
    const QStringList names = backupNames(p.folder.ledgerPath());
    QCOMPARE(names.size(), 1);
    const QString path = QDir(store::backupFolderOf(p.folder.ledgerPath())).filePath(names[0]);
    // The only dialog is the one naming the full path of the new copy.
    QCOMPARE(p.dialogs.texts(), QStringList{QStringLiteral("已备份到 ") + path});
    QCOMPARE(store::parseBackupName(names[0]).reason, QStringLiteral("manual"));
    QCOMPARE(content(path), content(p.folder.ledgerPath()));
}

// Taken within a second or two, the copies also show that names never collide.
void BackupTest::rotationKeepsNewestAutomaticAndEveryManual()
{
    // One manual copy, then 25 automatic ones with the four reasons in turn and a second manual
    // copy after the eleventh. backUpLedger returns each copy's path.
    testing::LedgerFolder folder;
    store::Connection ledger(QStringLiteral("ledger"));
    ledger.open(folder.ledgerPath(), store::databasePassword());
    QStringList manual{store::backUpLedger(ledger, store::BackupReason::Manual)};
    QStringList automatic;
    const store::BackupReason reasons[] = {store::BackupReason::Reset, store::BackupReason::Import,
                                           store::BackupReason::Upgrade, store::BackupReason::Restore};
    for (int i = 0; i < 25; ++i) {
        automatic << store::backUpLedger(ledger, reasons[i % 4]);
        if (i == 10)
            manual << store::backUpLedger(ledger, store::BackupReason::Manual);
    }
    QStringList kept;
    for (const store::BackupName &name : store::backupsIn(store::backupFolderOf(folder.ledgerPath())))
        kept << QDir(store::backupFolderOf(folder.ledgerPath())).filePath(name.fileName);
    // Expected: the newest 20 automatic copies (the first 5 rotated away) plus both manual ones.
    // Both sides are sorted because backupsIn lists newest first.
    QStringList expected = automatic.mid(5) + manual;
    std::sort(expected.begin(), expected.end());
    QStringList sortedKept = kept;
    std::sort(sortedKept.begin(), sortedKept.end());
    QCOMPARE(sortedKept, expected);
    // Newest first: the last copy heads the list, the first manual one ends it.
    QCOMPARE(kept.first(), automatic.last());
    QCOMPARE(kept.last(), manual.first());
}

void BackupTest::restoreBringsBackTheRecordsOnEveryPage()
{
    ProgramUnderTest p;
    addRecords();
    // Mode 0640 is set before the reset so the check after the restore shows the restored ledger
    // keeps it.
    QFile::setPermissions(p.folder.ledgerPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const auto records = testing::rows(p.folder.ledgerPath(), kRecords);
    p.login();
    review::showTab(p, "TabSheet2");
    clickLink(p, "Label17");
    QCOMPARE(testing::rows(p.folder.ledgerPath(), kRecords), QList<QStringList>{});

    clickLink(p, "Label_huifu");
    auto *window = p.program.form1->findChild<BackupWindow *>();
    QVERIFY(window && window->isVisible());
    auto *list = review::control<QTableWidget>(window, "backupList");
    // The reset left one copy, listed as the ledger before reset with its 3 records and a size in
    // KB.
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("初始化之前"));
    QCOMPARE(list->item(0, 2)->text(), QStringLiteral("3"));
    QVERIFY(list->item(0, 3)->text().endsWith(QStringLiteral(" KB")));
    p.dialogs.answers << QMessageBox::Yes;
    review::control<QPushButton>(window, "restoreButton")->click();

    // The confirmation is the second-to-last box, a warning with Yes and No; the last is the
    // success message.
    const ui::Box &question = p.dialogs.boxes[p.dialogs.boxes.size() - 2];
    QCOMPARE(question.caption, QStringLiteral("警告"));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(p.dialogs.texts().last().startsWith(QStringLiteral("已从 ")));
    QCOMPARE(testing::rows(p.folder.ledgerPath(), kRecords), records);
    QCOMPARE(modeOf(p.folder.ledgerPath()), 0640);
    // The ledger as it was before is kept as a "restore" copy, listed first.
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("恢复之前"));
    QCOMPARE(list->item(0, 2)->text(), QStringLiteral("0"));

    window->close();
    review::showTab(p, "TabSheet2");
    // Both pages must read the restored ledger, not rows held from before.
    QCOMPARE(review::shownRows(control<ui::DBGrid>(p, "DBGrid1")).size(), 3);
    review::showTab(p, "TabSheet3");
    QVERIFY(!review::shownRows(control<ui::DBGrid>(p, "DBGrid2")).isEmpty());
}

void BackupTest::restoreOfAnOlderVersionUpgradesIt()
{
    testing::LedgerFolder folder;
    writeVersion1Ledger(folder.ledgerPath());
    const auto older = testing::rows(folder.ledgerPath(), kRecords);
    // The module upgrades the version-1 ledger, leaving the upgrade copy as the only backup. A
    // record is added so the restore visibly brings the older rows back.
    TDataModule2 module;
    review::addRecord(QStringLiteral("2026-12-01"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("3"));
    const QString upgradeCopy = QDir(store::backupFolderOf(folder.ledgerPath())).filePath(backupNames(folder.ledgerPath())[0]);
    store::restoreBackup(module.ADOConnection1, upgradeCopy);
    // The restored rows are the version-1 ones, yet the ledger ends at the current schema version.
    QCOMPARE(testing::rows(folder.ledgerPath(), kRecords), older);
    QCOMPARE(testing::rows(folder.ledgerPath(), store::sql::kLedgerVersion),
             QList<QStringList>{{QString::number(store::sql::kSchemaVersion)}});
}

void BackupTest::unsoundBackupIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    // Three ways to spoil a copy, each with the cause its refusal must name: half the file cut
    // off, a ledger under another key, and a user_version of 99.
    QTest::newRow("truncated") << "truncated" << "文件已损坏";
    QTest::newRow("another key") << "key" << "数据库密码不对";
    QTest::newRow("unknown version") << "version" << "版本 99 不认识";
}

void BackupTest::unsoundBackupIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    ProgramUnderTest p;
    addRecords();
    store::Connection &ledger = DataModule2->ADOConnection1;
    QString copy = store::backUpLedger(ledger, store::BackupReason::Manual);
    if (kind == QLatin1String("truncated")) {
        QFile file(copy);
        QVERIFY(file.resize(file.size() / 2));
    } else if (kind == QLatin1String("key")) {
        QFile::remove(copy);
        store::createLedger(copy, QString(), QByteArrayLiteral("another key"));
    } else {
        testing::execute(copy, QStringLiteral("pragma user_version = 99"));
    }
    // A record added after the copy makes the ledger differ from the copy, so an unwanted restore
    // would show.
    review::addRecord(QStringLiteral("2026-12-02"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("4"));
    const auto before = content(p.folder.ledgerPath());
    const QStringList files = filesOfFolder(p.folder.ledgerPath());
    p.login();
    clickLink(p, "Label_huifu");
    auto *window = p.program.form1->findChild<BackupWindow *>();
    // The spoiled copy is still listed; the refusal comes only when it is restored.
    QCOMPARE(review::control<QTableWidget>(window, "backupList")->rowCount(), 1);
    p.dialogs.answers << QMessageBox::Yes;
    review::control<QPushButton>(window, "restoreButton")->click();

    const QString message = p.dialogs.texts().last();
    QVERIFY2(message.startsWith(QStringLiteral("不能从这个备份恢复：")) && message.contains(cause)
                 && message.endsWith(QStringLiteral("账本没有改变。")),
             qPrintable(message));
    // After the refusal the ledger is unchanged and the folder holds the same files, so no
    // "restore" copy was made.
    QCOMPARE(content(p.folder.ledgerPath()), before);
    QCOMPARE(filesOfFolder(p.folder.ledgerPath()), files);
}

QLV_GUI_TEST_MAIN(BackupTest)
#include "backup_test.moc"
