// The starter ledger tool: what a new ledger holds, and that it never
// overwrites one.
#include "password.h"
#include "store_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shorthand for the UTF-8 literals of column names and texts below.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Result of one tool run: the exit code, with -1 for a timeout or a crash, and everything the tool
// wrote to standard error.
struct Run {
    int exitCode;
    QString errors;
};

Run newdb(const QStringList &arguments)
{
    QProcess tool;
    // QLV_NEWDB is a path given to the build; the tool is started directly, without a shell.
    tool.start(QStringLiteral(QLV_NEWDB), arguments);
    // Waits up to 60 seconds; a run that does not end in time is reported as failed, with its own
    // message instead of the tool's output.
    if (!tool.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    // A crash counts as -1, because exitCode() is only meaningful after a normal exit.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardError())};
}

QStringList columnsOf(store::Connection &connection, const QString &table)
{
    store::Query query(connection, QStringLiteral("columns"));
    // Selecting every column gives the table's columns in declared order, even when the table
    // holds no row.
    query.openWith(QStringLiteral("select * from %1").arg(table));
    QStringList names;
    for (int column = 0; column < query.fieldCount(); ++column)
        names << query.fieldName(column);
    return names;
}

QList<QStringList> rowsOf(store::Connection &connection, const QString &statement)
{
    store::Query query(connection, QStringLiteral("rows"));
    query.openWith(statement);
    return testing::allTexts(query);
}

} // namespace

class StoreNewdbTest : public QObject {
    Q_OBJECT

private slots:
    // Each case starts without the database password setting, which the opening suite shows
    // decides the key, so the environment the tests were started in does not change the key used
    // here.
    void init() { qunsetenv("QLV_DB_PASSWORD"); }
    void writesAStarterLedger();
    void firstPasswordIsEmptyWithoutTheOption();
    void neverOverwrites();
    void refusesAMissingFolder();
    void refusesAFolderNameThatIsNotUtf8();
};

void StoreNewdbTest::writesAStarterLedger()
{
    QTemporaryDir dir;
    // A first password with a space and non-ASCII characters, to show that it passes through the
    // command line whole.
    const QString firstPassword = s("初始 密码1");
    const Run run = newdb({dir.path(), QStringLiteral("--password"), firstPassword});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    const QString path = dir.filePath(QStringLiteral("qlv.dll"));
    // A plain SQLite file begins with this header; an encrypted one does not.
    QVERIFY(!storetest::fileBytes(path).startsWith("SQLite format 3")); // encrypted

    store::Connection ledger(QStringLiteral("new"));
    ledger.open(path, store::databasePassword());

    // The five tables, their columns in the order the import relies on.
    QCOMPARE(columnsOf(ledger, QStringLiteral("shouzhi")),
             (QStringList{s("编号"), s("日期"), s("方向"), s("项目"), s("标记"), s("金额"), s("备注"), s("附注")}));
    QCOMPARE(columnsOf(ledger, QStringLiteral("fenlei")), (QStringList{s("方向"), s("分类"), s("序号")}));
    QCOMPARE(columnsOf(ledger, QStringLiteral("chushijine")), (QStringList{s("日期"), s("初始金额"), s("备注信息")}));
    QCOMPARE(columnsOf(ledger, QStringLiteral("userpwd")), QStringList{s("pwd")});
    QCOMPARE(columnsOf(ledger, QStringLiteral("guanggao")), (QStringList{s("序号"), s("名称"), s("网址")}));
    // user_version holds the schema version: one row with one cell.
    QCOMPARE(rowsOf(ledger, QStringLiteral("pragma user_version")),
             QList<QStringList>{{QString::number(store::sql::kSchemaVersion)}});
    QVERIFY(rowsOf(ledger, store::sql::kAllRecords).isEmpty());

    // One opening balance row: today, 0 and a remark.
    const auto opening = rowsOf(ledger, store::sql::kOpeningBalance);
    QCOMPARE(opening.size(), 1);
    // Only the date and the amount are compared; the remark's text is left free and only has to be
    // non-empty.
    QCOMPARE(opening.front().mid(0, 2), (QStringList{QDate::currentDate().toString(Qt::ISODate), s("0")}));
    QVERIFY(!opening.front().at(2).isEmpty());

    // One password row: an Argon2id hash of the first password, never the password.
    const auto passwords = rowsOf(ledger, store::sql::kPasswords);
    QCOMPARE(passwords.size(), 1);
    const QString stored = passwords.front().front();
    QVERIFY2(stored.startsWith(QStringLiteral("$argon2id$")), qPrintable(stored));
    QVERIFY(!stored.contains(firstPassword));
    QVERIFY(store::verifyPassword(stored, firstPassword));
    // A password with one extra character and a three-character prefix both fail, so the hash
    // covers the whole text.
    QVERIFY(!store::verifyPassword(stored, firstPassword + u'x'));
    QVERIFY(!store::verifyPassword(stored, firstPassword.left(3)));

    // The notices 0 to 13, each with a caption and a web address.
    const auto notices = rowsOf(ledger, QStringLiteral("select * from guanggao order by 序号"));
    QCOMPARE(notices.size(), 14);
    // Ordered by 序号, row i must carry number i, so the numbers are exactly 0 to 13, with no gap
    // and no duplicate.
    for (int number = 0; number < 14; ++number) {
        QCOMPARE(notices[number].at(0), QString::number(number));
        QVERIFY(!notices[number].at(1).isEmpty());
        QVERIFY2(notices[number].at(2).startsWith(QStringLiteral("https://")), qPrintable(notices[number].at(2)));
    }

    // Categories for both directions, with distinct sort numbers from 10 to 99.
    for (const QString &direction : {s("支"), s("收")}) {
        store::Query categories(ledger, QStringLiteral("categories"));
        categories.openWith(store::sql::kCategoriesBySortNumber, {{QStringLiteral("direction"), direction}});
        QVERIFY(categories.recordCount() >= 3);
        // Starting from 0 and requiring each number to exceed the one before proves the numbers
        // are strictly increasing in the query's order, and so distinct.
        int previous = 0;
        for (categories.first(); !categories.eof(); categories.next()) {
            const int number = categories.fieldText(s("序号")).toInt();
            QVERIFY(number >= 10 && number <= 99);
            QVERIFY(number > previous);
            previous = number;
            QVERIFY(!categories.fieldText(s("分类")).isEmpty());
        }
    }
}

void StoreNewdbTest::firstPasswordIsEmptyWithoutTheOption()
{
    QTemporaryDir dir;
    // Without --password, the stored hash verifies against the empty password and not against a
    // single space.
    QCOMPARE(newdb({dir.path()}).exitCode, 0);
    store::Connection ledger(QStringLiteral("new"));
    ledger.open(dir.filePath(QStringLiteral("qlv.dll")), store::databasePassword());
    const QString stored = rowsOf(ledger, store::sql::kPasswords).front().front();
    QVERIFY(store::verifyPassword(stored, QString()));
    QVERIFY(!store::verifyPassword(stored, QStringLiteral(" ")));
}

void StoreNewdbTest::neverOverwrites()
{
    QTemporaryDir dir;
    QCOMPARE(newdb({dir.path()}).exitCode, 0);
    const QString path = dir.filePath(QStringLiteral("qlv.dll"));
    const QByteArray before = storetest::fileBytes(path);
    // A second run into the same folder, even with another password, must fail, name the file in
    // its error and leave every byte as it was.
    const Run again = newdb({dir.path(), QStringLiteral("--password"), QStringLiteral("x")});
    QVERIFY(again.exitCode != 0);
    QVERIFY2(again.errors.contains(QStringLiteral("qlv.dll")), qPrintable(again.errors));
    QCOMPARE(storetest::fileBytes(path), before);

    // Not even an empty file of that name is taken over.
    QTemporaryDir other;
    const QString empty = other.filePath(QStringLiteral("qlv.dll"));
    // Opening for writing creates the file with 0 bytes, and the temporary object closes it at
    // once.
    QFile(empty).open(QIODevice::WriteOnly);
    QVERIFY(newdb({other.path()}).exitCode != 0);
    QCOMPARE(QFileInfo(empty).size(), 0);
}

void StoreNewdbTest::refusesAMissingFolder()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nowhere"));
    QVERIFY(newdb({missing}).exitCode != 0);
    // The tool does not create the missing folder.
    QVERIFY(!QFileInfo::exists(missing));
}

// Such a name reaches the tool with U+FFFD in place of its bytes: the error
// says so instead of naming a file that is not there.
void StoreNewdbTest::refusesAFolderNameThatIsNotUtf8()
{
    QTemporaryDir dir;
    // The folder name ends in byte 0xFF, a byte that never occurs in UTF-8.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/x\xff";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    QProcess tool;
    // A QString argument cannot carry the byte: the shell puts it in.
    tool.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1/x$(printf '\\377')\""),
                                           QStringLiteral(QLV_NEWDB), dir.path()});
    // sh -c receives the tool as $0 and the folder as $1. printf with octal 377 appends the 0xFF
    // byte inside the shell, and exec replaces the shell, so the exit code is the tool's own.
    QVERIFY(tool.waitForFinished(60000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());

    // Exactly 1, not just any non-zero code.
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(errors.contains(QStringLiteral("的名称不是有效的 UTF-8 文字")), qPrintable(errors));
    // access returns -1 when no ledger was written into the folder.
    QCOMPARE(::access((folder + "/qlv.dll").constData(), F_OK), -1);
    // rmdir succeeds only on an empty folder, so this also shows the tool left nothing else inside
    // it.
    QVERIFY(::rmdir(folder.constData()) == 0);
}

QTEST_GUILESS_MAIN(StoreNewdbTest)
#include "store_newdb_test.moc"
