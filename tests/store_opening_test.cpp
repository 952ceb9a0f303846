// Making the data module: what it opens, and how it fails on a ledger file
// it cannot use, without touching the file.
#include "datamodule.h"
#include "harness.h"
#include "store_fixture.h"

#include <QDir>
#include <QTest>
#include <functional>

namespace {

// Any text other than the key these ledgers are written with; used to open a good ledger with the
// wrong key.
const QString kWrongPasswordSetting = QStringLiteral("not the ledger key");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate empties an existing file, so only the given bytes remain.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A SQLite file without encryption: a copy of a starter ledger exported
// through an attachment with an empty key.
void writePlainLedger(const QString &path)
{
    // The target exists, empty, before it is attached.
    writeFile(path, QByteArray());
    storetest::LedgerCopy source;
    // Attaching with an empty key makes the attached database unencrypted; sqlcipher_export then
    // copies the starter ledger's schema and rows into it.
    source.query.executeWith(QStringLiteral("attach database :path as plain key ''"),
                             {{QStringLiteral("path"), path}});
    source.query.executeWith(QStringLiteral("select sqlcipher_export('plain')"));
    source.query.executeWith(QStringLiteral("detach database plain"));
}

// Sets the database password setting for one scope.
class PasswordSetting {
public:
    // Sets the variable for as long as the object lives; the destructor removes it again, even
    // when a check fails and the test returns early.
    explicit PasswordSetting(const QString &value) { qputenv("QLV_DB_PASSWORD", value.toUtf8()); }
    ~PasswordSetting() { qunsetenv("QLV_DB_PASSWORD"); }
};

} // namespace

using Prepare = std::function<void(const QString &ledgerPath)>;
// Registering the function type lets it be a column of QTest data rows.
Q_DECLARE_METATYPE(Prepare)

class StoreOpeningTest : public QObject {
    Q_OBJECT

private slots:
    // Rows that set the password setting in their prepare function rely on this to clear it after
    // each case.
    void cleanup() { qunsetenv("QLV_DB_PASSWORD"); }
    void opensTheLedgerAndTheTwoStartQueries();
    void refusesAFileItCannotUse_data();
    void refusesAFileItCannotUse();
    void keyComesFromTheSetting();
};

void StoreOpeningTest::opensTheLedgerAndTheTwoStartQueries()
{
    testing::LedgerFolder folder;
    {
        TDataModule2 module;
        // While a module exists, the global DataModule2 points at it; once the module's scope ends
        // it is null again, as checked below.
        QCOMPARE(DataModule2, &module);
        QVERIFY(module.ADOConnection1.connected());
        // Only the first connection opens at start; ADOConnection2, which ADOQuery_olddata uses,
        // stays closed.
        QVERIFY(!module.ADOConnection2.connected());

        QVERIFY(module.ADOQuery_chaxun.isOpen());
        QCOMPARE(module.ADOQuery_chaxun.sql(), store::sql::kAllRecords);
        QVERIFY(module.ADOQuery_chaxun.eof()); // a new ledger holds no record
        QVERIFY(module.ADOQuery_chushijine.isOpen());
        QCOMPARE(module.ADOQuery_chushijine.sql(), store::sql::kOpeningBalance);
        // A new ledger holds exactly one opening balance row, dated the day it was written; the
        // template is made during this run, so that day is today.
        QCOMPARE(module.ADOQuery_chushijine.recordCount(), 1);
        QCOMPARE(module.ADOQuery_chushijine.fieldDate(QStringLiteral("日期")), QDate::currentDate());

        // Statements held at start; every other query is closed.
        QCOMPARE(module.ADOQuery_admin.sql(), QString());
        QCOMPARE(module.ADOQuery_tongji.sql(), QString());
        // These two already hold their statements but, like every query in the list below, are not
        // open.
        QCOMPARE(module.ADOQuery_olddata.sql(), QStringLiteral("select * from shouzhi"));
        QCOMPARE(module.ADOQuery_flpx.sql(), QStringLiteral("select * from fenlei"));
        for (store::Query *closed : {&module.ADOQuery_szfl, &module.ADOQuery_shouzhi, &module.ADOQuery_admin,
                                     &module.ADOQuery_tongji, &module.ADOQuery_bingtu, &module.ADOQuery_gg,
                                     &module.ADOQuery_olddata, &module.ADOQuery_flpx})
            QVERIFY2(!closed->isOpen(), qPrintable(closed->objectName()));

        // Each data source hands on the query whose name it shares.
        QCOMPARE(&module.DataSource_chaxun.dataSet(), &module.ADOQuery_chaxun);
        QCOMPARE(&module.DataSource_tongji.dataSet(), &module.ADOQuery_tongji);
        QCOMPARE(&module.DataSource_bingtu.dataSet(), &module.ADOQuery_bingtu);
        QCOMPARE(&module.DataSource_olddata.dataSet(), &module.ADOQuery_olddata);
        QCOMPARE(&module.DataSource_flpx.dataSet(), &module.ADOQuery_flpx);
        QCOMPARE(&module.ADOQuery_olddata.connection(), &module.ADOConnection2);
        QCOMPARE(&module.ADOQuery_gg.connection(), &module.ADOConnection1);
    }
    QCOMPARE(DataModule2, nullptr);
}

void StoreOpeningTest::refusesAFileItCannotUse_data()
{
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("message"); // a piece the error text must hold

    // Nothing is written: the folder has no ledger, and the module must fail without creating one.
    QTest::newRow("no qlv.dll") << Prepare([](const QString &) {}) << QStringLiteral("unable to open");
    QTest::newRow("wrong database password")
        << Prepare([](const QString &path) {
               QFile::copy(storetest::templateLedger(), path);
               // The file itself is good; only the key taken from the setting is wrong.
               qputenv("QLV_DB_PASSWORD", kWrongPasswordSetting.toUtf8());
           })
        << QStringLiteral("数据库密码不对");
    QTest::newRow("0-byte file") << Prepare([](const QString &path) { writeFile(path, QByteArray()); })
                                 << QStringLiteral("不是账本文件");
    QTest::newRow("text file") << Prepare([](const QString &path) { writeFile(path, "收支: 12.5\n午饭\n"); })
                               << QStringLiteral("不是账本文件");
    // A 0-byte file, a text file and an unencrypted SQLite file all give the same message.
    QTest::newRow("unencrypted SQLite file") << Prepare(writePlainLedger) << QStringLiteral("不是账本文件");
    QTest::newRow("ledger without table shouzhi")
        << Prepare([](const QString &path) {
               QFile::copy(storetest::templateLedger(), path);
               testing::execute(path, QStringLiteral("drop table shouzhi"));
           })
        << QStringLiteral("缺少数据表 shouzhi");
    QTest::newRow("ledger without table rihuizong")
        << Prepare([](const QString &path) {
               QFile::copy(storetest::templateLedger(), path);
               testing::execute(path, QStringLiteral("drop table rihuizong"));
           })
        << QStringLiteral("缺少数据表 rihuizong");
    // A version above the one the program knows, stored in user_version.
    QTest::newRow("ledger of a newer version")
        << Prepare([](const QString &path) {
               QFile::copy(storetest::templateLedger(), path);
               testing::execute(path, QStringLiteral("pragma user_version = 99"));
           })
        << QStringLiteral("版本 99 不认识");
    // A single byte gives a different message than 0 bytes.
    QTest::newRow("1-byte file") << Prepare([](const QString &path) { writeFile(path, "x"); })
                                 << QStringLiteral("文件已损坏");
}

void StoreOpeningTest::refusesAFileItCannotUse()
{
    QFETCH(Prepare, prepare);
    QFETCH(QString, message);
    testing::LedgerFolder folder(QString(), false);
    const QString path = folder.ledgerPath();
    prepare(path);
    // Recorded before the module is made, so the checks after the failure can compare both
    // existence and content.
    const bool existed = QFile::exists(path);
    const QByteArray bytes = storetest::fileBytes(path);
    // Checks the fixture itself: the unencrypted row must really start with a plain SQLite header.
    if (QTest::currentDataTag() == QLatin1String("unencrypted SQLite file"))
        QVERIFY(bytes.startsWith("SQLite format 3")); // the fixture is what it claims to be

    try {
        TDataModule2 module;
        // Reached only if the constructor did not throw.
        QFAIL("the data module was made");
    } catch (const store::Error &error) {
        QVERIFY2(error.text().contains(message), qPrintable(error.text()));
    }
    // A constructor that throws leaves the global pointer unset.
    QCOMPARE(DataModule2, nullptr);
    QCOMPARE(QFile::exists(path), existed);
    QCOMPARE(storetest::fileBytes(path), bytes);
    // Nothing else appeared beside it (no journal, no new ledger).
    const QStringList expected = existed ? QStringList{QStringLiteral("qlv.dll")} : QStringList();
    // QDir::Hidden adds dot-files to the listing, so a hidden leftover also fails the comparison.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), expected);
}

void StoreOpeningTest::keyComesFromTheSetting()
{
    testing::LedgerFolder folder(QString(), false);
    PasswordSetting setting(QStringLiteral("另一个密码+1"));
    // The ledger is written with the key the setting gives, so the module opening it shows that
    // the module takes its key from the same place.
    store::createLedger(folder.ledgerPath(), QString(), store::databasePassword());
    TDataModule2 module;
    QVERIFY(module.ADOQuery_chushijine.isOpen());
    qunsetenv("QLV_DB_PASSWORD");
    store::Connection withDefault(QStringLiteral("default key"));
    // With the setting gone, the default key is used and the same file no longer opens.
    QVERIFY_THROWS_EXCEPTION(store::Error, withDefault.open(folder.ledgerPath(), store::databasePassword()));
}

QTEST_GUILESS_MAIN(StoreOpeningTest)
#include "store_opening_test.moc"
