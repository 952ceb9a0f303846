// The "更多设置" sub-page: the desktop shortcut and the ledger reset.
#include "reviewpages.h"

#include "connection.h"
#include "settings.h"
#include "shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

using review::control;
using testing::ProgramUnderTest;

namespace {

const QString kShortcutMade = QStringLiteral("成功创建桌面快捷方式！");
const QString kShortcutFailed = QStringLiteral("创建桌面快捷方式失败！");
const QString kResetDone = QStringLiteral("你已成功初始化系统!");
const QString kResetFailed = QStringLiteral("不能初始化系统!");

// A home of its own whose desktop folder is "桌面", named in user-dirs.dirs as
// a Chinese desktop names it. The folder itself is made only on request.
class TemporaryHome {
public:
    // Saves HOME and XDG_CONFIG_HOME so the destructor can put them back, then points both into
    // the temporary directory. home_ is declared first, so it already exists here. The
    // user-dirs.dirs entry keeps "$HOME" unexpanded for its reader to resolve against the new
    // HOME. A failed write stops the whole run through qFatal rather than letting later tests fail
    // for an unclear reason.
    TemporaryHome() : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(home_.path()).filePath(QStringLiteral(".config")).toUtf8());
        QDir(home_.path()).mkpath(QStringLiteral(".config"));
        QFile dirs(QDir(home_.path()).filePath(QStringLiteral(".config/user-dirs.dirs")));
        if (!dirs.open(QIODevice::WriteOnly) || dirs.write("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n") < 0)
            qFatal("cannot write user-dirs.dirs");
    }
    ~TemporaryHome()
    {
        qputenv("HOME", oldHome_);
        // A saved value that is empty is taken to mean the variable was unset, so it is unset
        // again rather than set to an empty string.
        oldConfig_.isEmpty() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    // Only the path; the folder exists only after makeDesktop, which the failure tests leave out
    // on purpose.
    QString desktop() const { return QDir(home_.path()).filePath(QStringLiteral("桌面")); }
    QString launcher() const { return QDir(desktop()).filePath(QStringLiteral("Qelvo.desktop")); }
    void makeDesktop() const { QDir().mkpath(desktop()); }

private:
    QTemporaryDir home_;
    QByteArray oldHome_, oldConfig_;
};

// An unreadable or missing file reads as an empty string, so a missing launcher makes entryValue
// return empty and the comparisons fail on the value.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of a key of the Desktop Entry file, as written.
QString entryValue(const QString &path, const QString &key)
{
    // The first line beginning with the key followed directly by "=" wins. For example, with key
    // "Path", the line "Path=/l" gives "/l" and "TryExec=x" never matches "Exec". The value keeps
    // its escapes, which is why the expected Exec and Path values below carry doubled backslashes.
    for (const QString &line : readAll(path).split(u'\n'))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return QString();
}

// desktop-file-validate's findings; empty when the file is valid.
QString validationErrors(const QString &path)
{
    // A missing validator yields a non-empty text, so the callers' comparisons with an empty
    // QString fail instead of passing unchecked.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        return QStringLiteral("desktop-file-validate is not installed");
    QProcess run;
    run.start(validator, {path});
    run.waitForFinished();
    const QString output = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    // Any output counts as a finding, even with exit code 0. The appended "." keeps a non-zero
    // exit with no output from comparing equal to the empty string.
    return run.exitCode() == 0 && output.isEmpty() ? QString() : output + u'.';
}

// Logs in and opens the TabSheet8 page before clicking, so the label must lie on that page. A
// second click in the same test is made directly, without logging in again.
void clickLink(ProgramUnderTest &p, const char *label)
{
    p.login();
    ui::showPage(control(p, "TabSheet8"));
    QTest::mouseClick(control(p, label), Qt::LeftButton);
}

int count(const ProgramUnderTest &p, const QString &table)
{
    // The first cell of the first row; a query with no rows gives 0.
    return testing::rows(p.folder.ledgerPath(), QStringLiteral("select count(*) from ") + table)
        .value(0).value(0).toInt();
}

// Every table the reset must leave as it was, row by row.
QList<QList<QStringList>> untouchedTables(const ProgramUnderTest &p)
{
    QList<QList<QStringList>> all;
    for (const char *table : {"fenlei", "chushijine", "userpwd", "guanggao"})
        all << testing::rows(p.folder.ledgerPath(), QStringLiteral("select * from %1").arg(QLatin1String(table)));
    return all;
}

// Three records over two dates; resetAnsweredNoChangesNothing expects three rows in shouzhi and
// three in rihuizong after these.
void addRecords()
{
    review::addRecord(QStringLiteral("2026-11-30"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("12.5"));
    review::addRecord(QStringLiteral("2026-12-01"), QStringLiteral("收"), QStringLiteral("工资"), QStringLiteral("2000"));
    review::addRecord(QStringLiteral("2026-12-01"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("3"));
}

} // namespace

class MoreTest : public QObject {
    Q_OBJECT
private slots:
    void shortcutStartsQlvInTheLedgerFolder();
    void shortcutReplacesAnEarlierOne();
    void shortcutFailsWhereItCannotBeWritten_data();
    void shortcutFailsWhereItCannotBeWritten();
    void launcherQuotesOddPaths_data();
    void launcherQuotesOddPaths();
    void shortcutRefusedFromAFolderNotUtf8();
    void launcherRefusesAProgramWithoutAFolder();

    void resetAnsweredNoChangesNothing();
    void resetEmptiesTheRecordsOnly_data();
    void resetEmptiesTheRecordsOnly();
    void failingResetKeepsEveryRecord_data();
    void failingResetKeepsEveryRecord();
};

// The test program is not called qlv, as a renamed copy of the program is not.
void MoreTest::shortcutStartsQlvInTheLedgerFolder()
{
    TemporaryHome home;
    home.makeDesktop();
    ProgramUnderTest p;
    clickLink(p, "Label15");

    QCOMPARE(p.dialogs.texts(), QStringList{kShortcutMade});
    QCOMPARE(p.dialogs.boxes.first().kind, ui::Box::Kind::Plain);
    // The launcher must name "qlv" beside the test binary, and the next check proves the test
    // binary has another name. This way a launcher built from applicationFilePath would fail here.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qlv"));
    QVERIFY(!QCoreApplication::applicationFilePath().endsWith(QStringLiteral("/qlv")));
    QCOMPARE(entryValue(home.launcher(), QStringLiteral("Exec")), u'"' + program + u'"');
    QCOMPARE(entryValue(home.launcher(), QStringLiteral("Path")), p.folder.path());
    QCOMPARE(entryValue(home.launcher(), QStringLiteral("Name")), QStringLiteral("Qelvo"));
    QCOMPARE(entryValue(home.launcher(), QStringLiteral("Icon")), QStringLiteral("org.qelvo.Qelvo"));
    QVERIFY(QFileInfo(home.launcher()).isExecutable());
    QCOMPARE(validationErrors(home.launcher()), QString());
    // Only checked where gio is installed; p.shell.started lists the programs the program asked
    // its shell to start.
    if (!QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        QVERIFY(p.shell.started.contains(QStandardPaths::findExecutable(QStringLiteral("gio"))));
}

void MoreTest::shortcutReplacesAnEarlierOne()
{
    TemporaryHome home;
    home.makeDesktop();
    QFile earlier(home.launcher());
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("[Desktop Entry]\nName=old\n") > 0);
    earlier.close();
    // The earlier launcher has no execute bit, so isExecutable below shows that the replacement
    // was given one.
    QVERIFY(earlier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ProgramUnderTest p;
    clickLink(p, "Label15");
    // A second click on the same page replaces the launcher the first click wrote; hence two
    // success texts.
    QTest::mouseClick(control(p, "Label15"), Qt::LeftButton);

    QCOMPARE(p.dialogs.texts(), (QStringList{kShortcutMade, kShortcutMade}));
    QCOMPARE(entryValue(home.launcher(), QStringLiteral("Name")), QStringLiteral("Qelvo"));
    QVERIFY(QFileInfo(home.launcher()).isExecutable());
    QCOMPARE(validationErrors(home.launcher()), QString());
}

// Tests run as root, whom file modes do not stop: the writes are made
// impossible by what stands at the paths instead.
void MoreTest::shortcutFailsWhereItCannotBeWritten_data()
{
    QTest::addColumn<QString>("obstacle");
    // An empty obstacle leaves makeDesktop uncalled, so the desktop folder never exists.
    QTest::newRow("no desktop folder") << "";
    QTest::newRow("desktop is a file") << "file";
    QTest::newRow("launcher name taken by a folder") << "folder";
}

void MoreTest::shortcutFailsWhereItCannotBeWritten()
{
    QFETCH(QString, obstacle);
    TemporaryHome home;
    if (obstacle == QLatin1String("file")) {
        QFile file(home.desktop());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (obstacle == QLatin1String("folder")) {
        // mkpath creates the desktop folder and a non-empty directory named Qelvo.desktop in it,
        // which no file write can replace.
        QVERIFY(QDir().mkpath(QDir(home.launcher()).filePath(QStringLiteral("inside"))));
    }
    ProgramUnderTest p;
    clickLink(p, "Label15");
    QCOMPARE(p.dialogs.texts(), QStringList{kShortcutFailed});
    // Nothing was written in any of the three cases, and the empty started list shows nothing was
    // launched after the failure.
    QVERIFY(!QFileInfo(home.launcher()).isFile());
    QVERIFY(p.shell.started.isEmpty());
}

// Characters that are special in an Exec line or a string value come out
// quoted and escaped so that the launcher names the same files.
void MoreTest::launcherQuotesOddPaths_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("path");
    // Exec values are double-quoted; inside them, quote, dollar, backtick and backslash take a
    // backslash, and "%" becomes "%%". The whole value is then escaped again as a string, doubling
    // each backslash. So a"b is written as "…a\\"b…", and /opt/a\b as "/opt/a\\\\b". The Path
    // value gets only the string-level step: /l\m becomes /l\\m, while "%" and Chinese pass
    // unchanged.
    QTest::newRow("blank") << "/opt/my apps/qlv" << "/home/u/my ledger"
                           << "\"/opt/my apps/qlv\"" << "/home/u/my ledger";
    QTest::newRow("quote, dollar, backtick") << "/opt/a\"b$c`d/qlv" << "/l"
                                             << "\"/opt/a\\\\\"b\\\\$c\\\\`d/qlv\"" << "/l";
    QTest::newRow("backslash") << "/opt/a\\b/qlv" << "/l\\m"
                               << "\"/opt/a\\\\\\\\b/qlv\"" << "/l\\\\m";
    QTest::newRow("percent") << "/opt/100%/qlv" << "/100%" << "\"/opt/100%%/qlv\"" << "/100%";
    QTest::newRow("Chinese") << "/opt/账本/qlv" << "/家" << "\"/opt/账本/qlv\"" << "/家";
}

void MoreTest::launcherQuotesOddPaths()
{
    QFETCH(QString, program);
    QFETCH(QString, folder);
    TemporaryHome home;
    home.makeDesktop();
    testing::ScriptedShell shell;
    // Calls the writer directly with the row's paths, so none of the odd paths needs to exist.
    QVERIFY(ui::writeDesktopLauncher({QStringLiteral("Qelvo.desktop"), QStringLiteral("Qelvo"), program, folder,
                                      QStringLiteral("org.qelvo.Qelvo")}));
    QTEST(entryValue(home.launcher(), QStringLiteral("Exec")), "exec");
    QTEST(entryValue(home.launcher(), QStringLiteral("Path")), "path");
    QCOMPARE(validationErrors(home.launcher()), QString());
}

// The ledger in use lies in a folder whose name is not UTF-8: no launcher
// could name it, and the box says why.
void MoreTest::shortcutRefusedFromAFolderNotUtf8()
{
    TemporaryHome home;
    home.makeDesktop();
    ProgramUnderTest p;
    // The folder name is made from raw bytes that are not UTF-8, under the test's ledger folder,
    // and becomes the current directory.
    const QByteArray folder = QFile::encodeName(p.folder.path()) + "/\xb7\xd1\xd3\xc3"; // "费用" in GBK
    QVERIFY(::mkdir(folder.constData(), 0700) == 0 && ::chdir(folder.constData()) == 0);
    // The refusal text is expected to name the current directory as Qt decodes it, replacement
    // character included.
    const QString seen = QDir::currentPath(); // as the program sees it: with U+FFFD
    p.login();
    ui::showPage(control(p, "TabSheet8"));
    QTest::mouseClick(control(p, "Label15"), Qt::LeftButton);
    // Restores the working directory and removes the folder before any check can return early.
    // rmdir succeeds only on an empty folder, so it also shows nothing was created inside it.
    QVERIFY(::chdir(QFile::encodeName(p.folder.path()).constData()) == 0 && ::rmdir(folder.constData()) == 0);

    QVERIFY(seen.contains(QChar::ReplacementCharacter));
    QCOMPARE(p.dialogs.texts(),
             QStringList{kShortcutFailed + QStringLiteral("\n文件夹“%1”的名称不是有效的 UTF-8 文字，无法准确记录它；"
                                                          "请把它改成只含 UTF-8 文字的名称。").arg(seen)});
    QVERIFY(!QFileInfo::exists(home.launcher()));
}

// When the program's own path cannot be read, Qt gives a relative one.
void MoreTest::launcherRefusesAProgramWithoutAFolder()
{
    TemporaryHome home;
    home.makeDesktop();
    QString reason;
    // "./qlv" stands for the relative path Qt gives when the program's own path cannot be read.
    // The writer returns false, fills reason, and writes no file.
    QVERIFY(!ui::writeDesktopLauncher({QStringLiteral("Qelvo.desktop"), QStringLiteral("Qelvo"), QStringLiteral("./qlv"),
                                       QStringLiteral("/l"), QStringLiteral("org.qelvo.Qelvo")},
                                      &reason));
    QVERIFY2(reason.startsWith(QStringLiteral("程序所在文件夹的名称不是有效的 UTF-8 文字")), qPrintable(reason));
    QVERIFY(!QFileInfo::exists(home.launcher()));
}

void MoreTest::resetAnsweredNoChangesNothing()
{
    ProgramUnderTest p;
    addRecords();
    // Queued before the click, so the first question box is answered No.
    p.dialogs.answers << QMessageBox::No;
    clickLink(p, "Label17");

    QCOMPARE(p.dialogs.boxes.size(), 1);
    const ui::Box &question = p.dialogs.boxes.first();
    QCOMPARE(question.kind, ui::Box::Kind::System);
    QCOMPARE(question.caption, QStringLiteral("警告"));
    QCOMPARE(question.text, QStringLiteral("确认初始化吗？初始化后将删除所有收支记录数据，且不可恢复！"));
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // Yes stays the default button even though this test answers No.
    QCOMPARE(question.defaultButton, QMessageBox::Yes);
    QCOMPARE(count(p, QStringLiteral("shouzhi")), 3);
    QCOMPARE(count(p, QStringLiteral("rihuizong")), 3);
}

void MoreTest::resetEmptiesTheRecordsOnly_data()
{
    QTest::addColumn<bool>("withRecords");
    QTest::newRow("ledger of records") << true;
    QTest::newRow("empty ledger") << false;
}

// Yes is the default answer; the pages show the empty ledger when next loaded.
void MoreTest::resetEmptiesTheRecordsOnly()
{
    QFETCH(bool, withRecords);
    ProgramUnderTest p;
    if (withRecords)
        addRecords();
    // The grid is loaded once before the reset, so the later visits show whether the page reloads
    // rather than keeping its old rows.
    review::showTab(p, "TabSheet2");
    const auto others = untouchedTables(p);
    clickLink(p, "Label17");

    QCOMPARE(p.dialogs.texts().last(), kResetDone);
    // The confirmation question, which takes Yes because no answer is queued, then the result box.
    QCOMPARE(p.dialogs.boxes.size(), 2);
    QCOMPARE(p.dialogs.boxes.last().kind, ui::Box::Kind::Plain);
    // The "empty ledger" row checks that the reset also reports success when there is nothing to
    // delete.
    for (const QString table : {"shouzhi", "rihuizong", "yuehuizong"})
        QCOMPARE(count(p, table), 0);
    QCOMPARE(untouchedTables(p), others);
    review::showTab(p, "TabSheet2");
    QCOMPARE(review::shownRows(control<ui::DBGrid>(p, "DBGrid1")), QList<QStringList>{});
    review::showTab(p, "TabSheet3");
    QCOMPARE(review::shownRows(control<ui::DBGrid>(p, "DBGrid2")), QList<QStringList>{});
}

// A trigger that refuses the last record's deletion would leave the others
// deleted if the reset were not one transaction; another program's write
// lock stops the backup taken first, after the busy timeout.
void MoreTest::failingResetKeepsEveryRecord_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("message");
    QTest::newRow("engine refuses a row") << "trigger" << kResetFailed;
    QTest::newRow("another program writes")
        << "lock" << "不能备份账本：账本正被另一个程序写入，等待 5 秒后仍未结束。为了不丢失数据，初始化没有进行，账本没有改变。";
}

void MoreTest::failingResetKeepsEveryRecord()
{
    QFETCH(QString, obstacle);
    ProgramUnderTest p;
    addRecords();
    // A second connection to the same ledger and password, kept open through the reset. With
    // "trigger", it installs a trigger that aborts deletion of the highest 编号, the last record
    // added. With "lock", "begin immediate" holds a write lock until close.
    store::Connection other(QStringLiteral("other"));
    other.open(p.folder.ledgerPath(), store::databasePassword());
    if (obstacle == QLatin1String("trigger"))
        other.executeScript(QStringLiteral("create trigger keep before delete on shouzhi "
                                           "when old.编号 = (select max(编号) from shouzhi) "
                                           "begin select raise(abort, 'kept'); end;"));
    else
        other.executeScript(QStringLiteral("begin immediate"));
    // Taken before the click and compared after it, so the daily summaries must be unchanged too,
    // not only the record count.
    const auto summary = testing::rows(p.folder.ledgerPath(), QStringLiteral("select * from rihuizong"));
    clickLink(p, "Label17");

    QTEST(p.dialogs.texts().last(), "message");
    QCOMPARE(p.dialogs.boxes.size(), 2);
    // Closed first, so the lock cannot block the counting queries that follow.
    other.close();
    QCOMPARE(count(p, QStringLiteral("shouzhi")), 3);
    QCOMPARE(testing::rows(p.folder.ledgerPath(), QStringLiteral("select * from rihuizong")), summary);
}

QLV_GUI_TEST_MAIN(MoreTest)
#include "more_test.moc"
