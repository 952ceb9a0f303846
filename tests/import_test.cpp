// The history import: the name test of the choosing step, older Jet 4 and
// Qelvo ledgers, all or nothing, and the Jet reader's limits.
#include "reviewpages.h"

#include "billtext.h"
#include "connection.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "ledgerfile.h"
#include "importcopy.h"
#include "olderledger.h"
#include "readerframes.h"
#include "opendialog.h"
#include "settings.h"

#include "error.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

using testing::ProgramUnderTest;
using testing::ScriptedOpenDialog;

namespace {

// The box shown when a chosen file's name is not exactly qlv.dll, or when the choosing dialog is
// cancelled before any good choice.
const QString kChooseAgain = QStringLiteral("请正确选择历史数据！");
const QString kImported = QStringLiteral("恭喜你，已成功导入历史数据！");
// Reads the five compared columns in 编号 order, so records compare in the order they were written.
const QString kRecords = QStringLiteral("select 日期,方向,项目,金额,备注 from shouzhi order by 编号");

QString fixture(const QString &name) { return QStringLiteral(QLV_FIXTURES "/jet4/") + name; }

// The program with the import sub-page's controls at hand.
struct ImportPage {
    // The body runs after p and openDialog are built, so every page uses the built reader.
    ImportPage() { store::setReaderProgram(QStringLiteral(QLV_READER)); }

    // Finds a child of the main window by object name; null when none has that name and type.
    template <typename T = QWidget> T *find(const char *name) const
    {
        return p.program.form1->findChild<T *>(QString::fromLatin1(name));
    }
    QPushButton *chooseButton() const { return find<QPushButton>("Button23"); }
    QPushButton *importButton() const { return find<QPushButton>("Button22"); }
    ui::DBGrid *grid() const { return find<ui::DBGrid>("DBGrid4"); }
    QString label() const { return find<QLabel>("Label11")->text(); }

    // Queues one answer for the scripted open dialog, then presses the choose button; std::nullopt
    // acts as a cancel.
    void choose(const std::optional<QString> &path)
    {
        openDialog.answers << path;
        chooseButton()->click();
    }
    // Chooses the older file (copied under the name qlv.dll) and imports it.
    void importFile(const QString &source)
    {
        const QString older = olderFolder() + QStringLiteral("/qlv.dll");
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        QFile::remove(older);
        QVERIFY(QFile::copy(source, older));
        // Whatever permissions the copy took from the fixture, the older file ends up readable and
        // writable by its owner only.
        QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner);
        choose(older);
        importButton()->click();
    }
    QString olderFolder() const
    {
        // mkpath also succeeds when the folder already exists, so repeated calls are harmless.
        QDir(p.folder.path()).mkpath(QStringLiteral("older"));
        return p.folder.path() + QStringLiteral("/older");
    }
    QList<QStringList> records() const { return testing::rows(p.folder.ledgerPath(), kRecords); }
    QByteArray ledgerHash() const { return testing::fileDigest(p.folder.ledgerPath()); }
    // With no box shown, value(-1) yields an empty string instead of failing.
    QString lastBox() const { return p.dialogs.texts().value(p.dialogs.texts().size() - 1); }

    ProgramUnderTest p;
    ScriptedOpenDialog openDialog;
};

// An older Qelvo ledger at path with the given records (date, direction, category, amount, remark).
void makeOlderLedger(const QString &path, const QList<QStringList> &records,
                     const QByteArray &key = store::databasePassword())
{
    // With the default key, the file opens under the program's own setting; the other-key row
    // passes a different one.
    store::createLedger(path, QString(), key);
    store::Connection connection(QStringLiteral("older"));
    connection.open(path, key);
    store::Query insert(connection, QStringLiteral("older"));
    for (const QStringList &r : records)
        insert.executeWith(QStringLiteral("insert into shouzhi(编号,日期,方向,项目,金额,备注) values("
                                          "(select ifnull(max(编号),0)+1 from shouzhi),isodate(:d),:w,:c,money(:a),:r)"),
                           {{QStringLiteral("d"), r[0]}, {QStringLiteral("w"), r[1]}, {QStringLiteral("c"), r[2]},
                            {QStringLiteral("a"), r[3]}, {QStringLiteral("r"), r[4]}});
}

// The five records of the generated Jet fixtures, as the ledger keeps them.
QList<QStringList> fixtureRecords(const QString &largest)
{
    // The fifth record's amount varies by fixture; its remark is 700 copies of one character. The
    // second record has no remark at all and the fourth an amount of 0.
    return {
        {QStringLiteral("2005-01-03 09:30:00"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("12.5"),
         QStringLiteral("豆浆油条")},
        {QStringLiteral("2005-01-05"), QStringLiteral("收"), QStringLiteral("工资"), QStringLiteral("3500"), QString()},
        {QStringLiteral("2005-02-28 23:59:59"), QStringLiteral("支"), QStringLiteral("ATM取款手续费"),
         QStringLiteral("-0.0001"), QStringLiteral("mixed 中英 text")},
        {QStringLiteral("1899-12-29 06:00:00"), QStringLiteral("支"), QStringLiteral("一开"), QStringLiteral("0"),
         QString()},
        {QStringLiteral("2006-06-06"), QStringLiteral("支"), QStringLiteral("长备注"), largest,
         QString(700, QChar(0x957f))},
    };
}

} // namespace

class ImportTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithImportDisabledAndGridHidden();
    void nameTest_data();
    void nameTest();
    void jetFixturesImportExactly_data();
    void jetFixturesImportExactly();
    void jetDoubleAmountsRoundToTenThousandths();
    void jetManyPagesImportEveryRecord();
    void jetPasswordMustMatchTheSetting_data();
    void jetPasswordMustMatchTheSetting();
    void olderQelvoLedgerImportsItsRecords();
    void olderQelvoLedgerWithoutRecordsCopiesNothing();
    void unreadableOlderFilesGiveAClearError_data();
    void unreadableOlderFilesGiveAClearError();
    void refusedValueCopiesNothing();
    void cancelInTheProgressDialogCopiesNothing();
    void ownLedgerDoublesOnce();
    void totalOutOfRangeNamesTheRecord();
    void readerLimitsEndOnlyTheChild_data();
    void readerLimitsEndOnlyTheChild();
    void readerKilledByALimitLeavesTheLedgerAlone_data();
    void readerKilledByALimitLeavesTheLedgerAlone();
};

void ImportTest::startsWithImportDisabledAndGridHidden()
{
    ImportPage page;
    // Until a file is chosen, import is disabled and the records grid hidden.
    QVERIFY(!page.importButton()->isEnabled());
    QVERIFY(page.grid()->isHidden());
    QCOMPARE(page.label(), QStringLiteral("请点击右侧按钮，选择一个历史数据！"));
    QVERIFY(page.find<QLabel>("Label11")->wordWrap());
    // Even a cancelled choice shows the dialog with its title and its single filter.
    page.choose(std::nullopt);
    QCOMPARE(page.openDialog.titles, QStringList{QStringLiteral("请选择一个历史数据库（文件名qlv.dll）")});
    QCOMPARE(page.openDialog.filters, QStringList{QStringLiteral("Qelvo数据库文件qlv.dll (*.dll)")});
}

// Each row: the answers of successive choices ("" a cancel, "import" an
// import in between), then the expected state after the last.
void ImportTest::nameTest_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QString>("label");
    // Only a final name of exactly qlv.dll enables import; the label shows the chosen path even
    // when it is refused.
    QTest::newRow("exact name") << QStringList{"/a/qlv.dll"} << true << 0 << "/a/qlv.dll";
    QTest::newRow("other case") << QStringList{"/a/QLV.dll"} << false << 1 << "/a/QLV.dll";
    QTest::newRow("extra characters") << QStringList{"/a/qlv.dll.bak"} << false << 1 << "/a/qlv.dll.bak";
    QTest::newRow("name in the folder only") << QStringList{"/qlv.dll/x.dll"} << false << 1 << "/qlv.dll/x.dll";
    QTest::newRow("cancel before any choice") << QStringList{""} << false << 1
                                              << "请点击右侧按钮，选择一个历史数据！";
    // A cancel keeps the last good choice and its path.
    QTest::newRow("cancel after a good choice") << QStringList{"/a/qlv.dll", ""} << true << 0 << "/a/qlv.dll";
    QTest::newRow("bad choice after a good one") << QStringList{"/a/qlv.dll", "/b/old.dll"} << false << 1
                                                 << "/b/old.dll";
    // After an import the button is disabled; a cancel then enables it again, with the file chosen
    // before.
    QTest::newRow("cancel after an import") << QStringList{"fixture", "import", ""} << true << 0 << "fixture";
}

void ImportTest::nameTest()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, enabled);
    QFETCH(int, refusals);
    QFETCH(QString, label);
    ImportPage page;
    const QString older = page.olderFolder() + QStringLiteral("/qlv.dll");
    for (const QString &step : steps) {
        if (step == QStringLiteral("import")) {
            page.importButton()->click();
            QCOMPARE(page.lastBox(), kImported);
            QVERIFY(!page.importButton()->isEnabled());
        } else if (step == QStringLiteral("fixture")) {
            QVERIFY(QFile::copy(fixture(QStringLiteral("currency.mdb")), older));
            page.choose(older);
        } else {
            page.choose(step.isEmpty() ? std::nullopt : std::optional<QString>(step));
        }
    }
    QCOMPARE(page.importButton()->isEnabled(), enabled);
    QCOMPARE(int(page.p.dialogs.texts().count(kChooseAgain)), refusals);
    // The fixture placeholder stands for the copied path.
    QCOMPARE(page.label(), label == QStringLiteral("fixture") ? older : label);
}

void ImportTest::jetFixturesImportExactly_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("currency, mixed text") << "currency.mdb";
    QTest::newRow("uncompressed text") << "raw_ucs2.mdb";
}

void ImportTest::jetFixturesImportExactly()
{
    QFETCH(QString, file);
    ImportPage page;
    page.importFile(fixture(file));
    QCOMPARE(page.p.dialogs.texts(), QStringList{kImported});
    // 922337203685477.5807 is the largest signed 64-bit count of ten-thousandths, which both
    // fixtures must carry over unchanged.
    QCOMPARE(page.records(), fixtureRecords(QStringLiteral("922337203685477.5807")));
    QVERIFY(page.grid()->isHidden());
    QVERIFY(!page.importButton()->isEnabled());
    // The reader keeps a missing text apart from an empty one.
    QProcess reader;
    // Runs the reader directly in jet mode and decodes its frames without the import.
    reader.start(QStringLiteral(QLV_READER), {QStringLiteral("jet"), fixture(file)});
    QVERIFY(reader.waitForFinished());
    QList<QList<store::ReaderField>> records;
    QList<QByteArray> kept;
    store::ReaderFrameDecoder decoder([&](const store::ReaderFrame &frame) {
        records << QList<store::ReaderField>();
        for (const store::ReaderField &field : frame.fields)
            records.last() << (field ? store::ReaderField(kept.emplace_back(field->toByteArray())) : std::nullopt);
    });
    decoder.feed(reader.readAllStandardOutput());
    // finish returns the number of records decoded.
    QCOMPARE(decoder.finish(), 5);
    // The second record's remark is missing, while the fourth's is present and empty.
    QCOMPARE(records[1][4], std::nullopt);
    // The reader writes a zero amount with four decimals.
    QCOMPARE(records[3][3], QByteArrayView("0.0000"));
    QCOMPARE(records[3][4], QByteArrayView(""));
}

// The double fixture's largest amount cannot be held as exact money: the
// whole import is refused and names the record and its value.
void ImportTest::jetDoubleAmountsRoundToTenThousandths()
{
    ImportPage page;
    page.importFile(fixture(QStringLiteral("double.mdb")));
    // The refusal names record 5 and the double's value, printed with four decimals.
    QVERIFY2(page.lastBox().contains(QStringLiteral("第 5 条")) &&
                 page.lastBox().contains(QStringLiteral("922337203685477.6250")),
             qPrintable(page.lastBox()));
    QVERIFY(page.records().isEmpty());
    // After the refusal, import stays enabled for another try.
    QVERIFY(page.importButton()->isEnabled());

    const QString inRange = page.p.folder.path() + QStringLiteral("/double_in_range.mdb");
    // Generates a three-record double fixture whose amounts all lie in range.
    QCOMPARE(QProcess::execute(QStringLiteral("python3"), {QStringLiteral(QLV_MAKE_JET), inRange,
                                                           QStringLiteral("3"), QStringLiteral("double")}),
             0);
    page.importFile(inRange);
    QCOMPARE(page.lastBox(), kImported);
    const QList<QStringList> records = page.records();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], (QStringList{"2010-01-02", "支", "导入1", "1.01", "备注1"}));
    // The double amount 3.03 lands as exactly 3.03.
    QCOMPARE(records[2][3], QStringLiteral("3.03"));
}

void ImportTest::jetManyPagesImportEveryRecord()
{
    ImportPage page;
    page.importFile(fixture(QStringLiteral("rows_400.mdb")));
    QCOMPARE(page.lastBox(), kImported);
    const QList<QStringList> records = page.records();
    // All 400 records arrive, across the reader's many pages.
    QCOMPARE(records.size(), 400);
    QCOMPARE(records[0], (QStringList{"2005-01-02", "支", "项目1", "1.01", "备注"}));
    QCOMPARE(records[399], (QStringList{"2006-02-05", "收", "项目400", "400", "备注"}));

    // The statistics page counts the imported records.
    page.p.login();
    review::showTab(page.p, "TabSheet3");
    QTest::mouseClick(review::control(page.p, "Button20"), Qt::LeftButton);
    QList<QStringList> years = review::shownRows(review::control<ui::DBGrid>(page.p, "DBGrid2"));
    // The comparison is sorted, so the grid's row order does not matter.
    std::sort(years.begin(), years.end());
    QCOMPARE(years, (QList<QStringList>{{"2005", "支", "33209.24"}, {"2005", "收", "33390.06"},
                                        {"2006", "支", "6890.76"}, {"2006", "收", "6907.94"}}));
}

void ImportTest::jetPasswordMustMatchTheSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("imports");
    QTest::newRow("setting's password") << "秘密pw" << "other_password.mdb" << true;
    QTest::newRow("another password") << "" << "other_password.mdb" << false;
    // A Jet file without a password is also refused when the setting is empty.
    QTest::newRow("no password") << "" << "no_password.mdb" << false;
}

void ImportTest::jetPasswordMustMatchTheSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, file);
    QFETCH(bool, imports);
    // The environment variable sets the database password setting for the program created below.
    qputenv("QLV_DB_PASSWORD", setting.toUtf8());
    {
        ImportPage page;
        page.importFile(fixture(file));
        if (imports) {
            QCOMPARE(page.lastBox(), kImported);
            QCOMPARE(page.records().size(), 5);
        } else {
            QVERIFY2(page.lastBox().contains(QStringLiteral("数据库密码不对")), qPrintable(page.lastBox()));
            QCOMPARE(page.p.dialogs.boxes.last().kind, ui::Box::Kind::Error);
            QVERIFY(page.records().isEmpty());
        }
    }
    qunsetenv("QLV_DB_PASSWORD");
}

void ImportTest::olderQelvoLedgerImportsItsRecords()
{
    ImportPage page;
    const QList<QStringList> older = {{"2019-03-01", "支", "餐饮", "12.5", "早饭"},
                                      {"2019-03-02 08:00:00", "收", "工资", "-0.0001", ""}};
    const QString path = page.olderFolder() + QStringLiteral("/qlv.dll");
    makeOlderLedger(path, older);
    // The older file's bytes are read before and after, showing that the import never writes to
    // it.
    QFile original(path);
    original.open(QIODevice::ReadOnly);
    const QByteArray before = original.readAll();
    page.choose(path);
    page.importButton()->click();
    QCOMPARE(page.p.dialogs.texts(), QStringList{kImported});
    // Both records arrive as written, -0.0001 and the empty remark included.
    QCOMPARE(page.records(), older);
    original.seek(0);
    QCOMPARE(original.readAll(), before);
}

void ImportTest::olderQelvoLedgerWithoutRecordsCopiesNothing()
{
    ImportPage page;
    const QString path = page.olderFolder() + QStringLiteral("/qlv.dll");
    makeOlderLedger(path, {});
    page.choose(path);
    page.importButton()->click();
    // An older ledger without records still ends with the success box.
    QCOMPARE(page.p.dialogs.texts(), QStringList{kImported});
    QVERIFY(page.records().isEmpty());
}

void ImportTest::unreadableOlderFilesGiveAClearError_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("another database password") << "other key" << "数据库密码不对";
    QTest::newRow("no database") << "random" << "不是账本文件";
    QTest::newRow("empty file") << "empty" << "空文件";
    QTest::newRow("missing file") << "missing" << "无法打开历史数据库";
    QTest::newRow("plain SQLite") << "plain" << "不是 Qelvo 账本文件";
    QTest::newRow("no table shouzhi") << "no shouzhi" << "shouzhi";
    QTest::newRow("Jet without shouzhi") << "jet other table" << "没有表 shouzhi";
    QTest::newRow("Jet memo page damaged") << "jet memo" << "第 2 条记录的备注";
    // Reading an endless view would never end: only a table is read.
    QTest::newRow("shouzhi an endless view") << "endless view" << "shouzhi 不是表（是 view）";
    QTest::newRow("a gigabyte of nothing") << "sparse" << "不是账本文件";
}

void ImportTest::unreadableOlderFilesGiveAClearError()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    ImportPage page;
    const QString path = page.olderFolder() + QStringLiteral("/qlv.dll");
    QFile file(path);
    // Each kind builds a different unreadable file under the chosen name; a missing file is simply
    // never created.
    if (kind == QStringLiteral("other key")) {
        makeOlderLedger(path, {{"2019-03-01", "支", "餐饮", "1", ""}}, QByteArrayLiteral("another"));
    } else if (kind == QStringLiteral("random") || kind == QStringLiteral("empty")) {
        file.open(QIODevice::WriteOnly);
        file.write(kind == QStringLiteral("empty") ? QByteArray() : QByteArray(5000, 'x'));
        file.close();
    } else if (kind == QStringLiteral("plain")) {
        file.open(QIODevice::WriteOnly);
        // The 16-byte SQLite header plus 4080 zero bytes makes one 4096-byte page with no Qelvo
        // ledger in it.
        file.write(QByteArrayLiteral("SQLite format 3\0") + QByteArray(4080, '\0'));
        file.close();
    } else if (kind == QStringLiteral("no shouzhi")) {
        makeOlderLedger(path, {});
        testing::execute(path, QStringLiteral("drop table shouzhi"));
    } else if (kind == QStringLiteral("endless view")) {
        makeOlderLedger(path, {});
        testing::execute(path, QStringLiteral("drop table shouzhi; create view shouzhi(日期,方向,项目,金额,备注) as "
                                              "with recursive n(i) as (select 1 union all select i + 1 from n) "
                                              "select '2019-03-01', '支', '餐饮', i, '' from n"));
    } else if (kind == QStringLiteral("sparse")) {
        file.open(QIODevice::WriteOnly);
        // Resizing to 1 GiB gives a large file of zeros without writing them.
        file.resize(1LL << 30);
        file.close();
    } else if (kind == QStringLiteral("jet other table")) {
        QFile::copy(fixture(QStringLiteral("V2003_with-password.mdb")), path);
        // This fixture's password is put in the setting, so the refusal comes from its missing
        // table.
        qputenv("QLV_DB_PASSWORD", "password");
    } else if (kind == QStringLiteral("jet memo")) {
        const QString made = page.olderFolder() + QStringLiteral("/made");
        // A generator script writes damaged Jet files; the copy whose memo chain was cut is used.
        QCOMPARE(QProcess::execute(QStringLiteral("python3"), {QStringLiteral(QLV_MAKE_JET_ROWS), made}), 0);
        QVERIFY(QFile::copy(made + QStringLiteral("/damaged-chain_cut.mdb"), path));
    }
    const QByteArray ledger = page.ledgerHash();
    page.choose(path);
    QElapsedTimer clock;
    clock.start();
    page.importButton()->click();
    // The whole import, refusal included, must finish within the reader's time limit.
    QVERIFY(clock.elapsed() < store::readerLimits().milliseconds);
    // Unset after the click, because the Jet row needs the password during the import.
    qunsetenv("QLV_DB_PASSWORD");
    QCOMPARE(page.p.dialogs.boxes.size(), 1);
    QCOMPARE(page.p.dialogs.boxes.last().kind, ui::Box::Kind::Error);
    QVERIFY2(page.lastBox().contains(message), qPrintable(page.lastBox()));
    // After a refusal, import stays enabled and the ledger byte-identical.
    QVERIFY(page.importButton()->isEnabled());
    QCOMPARE(page.ledgerHash(), ledger);
}

// A value the ledger refuses in the middle: nothing is copied, the error
// names the record and the text, and a second try copies nothing either.
void ImportTest::refusedValueCopiesNothing()
{
    ImportPage page;
    const QString path = page.olderFolder() + QStringLiteral("/qlv.dll");
    makeOlderLedger(path, {{"2019-03-01", "支", "餐饮", "1", ""},
                           {"2019-03-02", "支", "餐饮", "2", ""},
                           {"2019-03-03", "支", "餐饮", "3", ""}});
    // Corrupts record 2's date after creation, so the import meets it between two good records.
    testing::execute(path, QStringLiteral("update shouzhi set 日期='2019-03-02上午' where 编号=2"));
    page.choose(path);
    // Two attempts, each adding exactly one box and copying nothing.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        page.importButton()->click();
        QCOMPARE(page.p.dialogs.boxes.size(), attempt);
        QVERIFY2(page.lastBox().contains(QStringLiteral("第 2 条")) && page.lastBox().contains(QStringLiteral("2019-03-02上午")),
                 qPrintable(page.lastBox()));
        QVERIFY(page.records().isEmpty());
        // The records grid stays shown after the refusal.
        QVERIFY(!page.grid()->isHidden());
        QVERIFY(page.importButton()->isEnabled());
    }
}

void ImportTest::cancelInTheProgressDialogCopiesNothing()
{
    ImportPage page;
    // The window is shown, so the progress dialog has a visible parent to be found under.
    page.p.program.form1->show();
    const QString path = page.olderFolder() + QStringLiteral("/qlv.dll");
    makeOlderLedger(path, {{"2019-03-01", "支", "餐饮", "1", ""}, {"2019-03-02", "支", "餐饮", "2", ""}});
    page.choose(path);
    bool cancelled = false;
    // Runs once the click's import first processes events; if no progress dialog exists by then,
    // cancelled stays false and the test fails.
    QTimer::singleShot(0, [&] {
        if (auto *progress = page.p.program.form1->findChild<QProgressDialog *>()) {
            progress->cancel();
            cancelled = true;
        }
    });
    page.importButton()->click();
    QVERIFY(cancelled);
    // A cancel shows no box and leaves import enabled.
    QVERIFY(page.p.dialogs.boxes.isEmpty());
    QVERIFY(page.records().isEmpty());
    QVERIFY(page.importButton()->isEnabled());
}

void ImportTest::ownLedgerDoublesOnce()
{
    ImportPage page;
    testing::execute(page.p.folder.ledgerPath(),
                     QStringLiteral("insert into shouzhi(编号,日期,方向,项目,金额,备注) values(1,'2020-01-01','支','餐饮',10000,'a'),"
                                    "(2,'2020-01-02','收','工资',20000,'b')"));
    // Choosing the program's own ledger imports its two records into itself.
    page.choose(page.p.folder.ledgerPath());
    page.importButton()->click();
    QCOMPARE(page.lastBox(), kImported);
    const QList<QStringList> records = page.records();
    QCOMPARE(records.size(), 4);
    // The last two records equal the first two: the rows copied in are not read again.
    QCOMPARE(records.mid(2), records.mid(0, 2));
}

// A total carried out of range by the import is refused naming the record
// that carries it out; nothing is imported.
void ImportTest::totalOutOfRangeNamesTheRecord()
{
    ImportPage page;
    // The stored 9223372036854770000 plus record 2's 0.5807, which is 5807 ten-thousandths, makes
    // 9223372036854775807, the largest qint64; record 3's 0.0001 passes it, so record 3 is named,
    // and record 1's income does not count toward that total.
    testing::execute(page.p.folder.ledgerPath(), QStringLiteral("insert into shouzhi(编号,日期,方向,项目,金额,备注) "
                                                                "values(1,'2019-03-02','支','餐饮',9223372036854770000,'')"));
    const QList<QStringList> before = page.records();
    const QByteArray ledger = page.ledgerHash();
    const QString path = page.olderFolder() + QStringLiteral("/qlv.dll");
    makeOlderLedger(path, {{"2019-03-01", "收", "工资", "5", ""},
                           {"2019-03-02", "支", "餐饮", "0.5807", ""},
                           {"2019-03-05", "支", "餐饮", "0.0001", ""},
                           {"2019-03-06", "支", "餐饮", "1", ""}});
    page.choose(path);
    page.importButton()->click();
    QCOMPARE(page.p.dialogs.boxes.size(), 1);
    QVERIFY2(page.lastBox().startsWith(QStringLiteral("第 3 条历史记录不能导入，没有导入任何记录：金额合计超出范围")),
             qPrintable(page.lastBox()));
    // The message must not carry the text of an ordinary save failure.
    QVERIFY2(!page.lastBox().contains(QStringLiteral("记录没有保存")), qPrintable(page.lastBox()));
    QCOMPARE(page.records(), before);
    QCOMPARE(page.ledgerHash(), ledger);
    QVERIFY(page.importButton()->isEnabled());
}

// A reader that hangs, crashes, floods, spins or prints garbage is ended;
// the error is clear and names the file, for an older ledger and a bill alike.
void ImportTest::readerLimitsEndOnlyTheChild_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    // The processor limit is met only after a second of processor time,
    // which a busy machine gives out slowly: the wall time then waits longer.
    QTest::addColumn<int>("milliseconds");
    // Killed by the wall-time limit of 2.5 s long before sleep 30 ends.
    QTest::newRow("hangs") << "sleep 30" << "读取超过 2.5 秒的时间限制" << 2500;
    QTest::newRow("crashes") << "kill -SEGV $$" << "异常退出" << 2500;
    // Prints the opening frames, then repeats the record endlessly, until the output limit ends
    // it.
    QTest::newRow("floods") << "printf \"$H$M\"; yes \"$R\"" << "输出超过" << 2500;
    QTest::newRow("spins") << "while :; do :; done" << "处理器时间" << 60000;
    QTest::newRow("garbage") << "echo qlv-jetread 1; echo nonsense; echo end 7" << "输出无效" << 2500;
    // A header and a record, but no closing count.
    QTest::newRow("stops short") << "printf \"$H$M$R\\n\"" << "输出不完整" << 2500;
    QTest::newRow("short field list") << "printf \"$H${M}r1:a\\nn1:1\\n\"" << "输出无效" << 2500;
    // The count frame claims 7 records where one was sent.
    QTest::newRow("miscounted") << "printf \"$H$M$R\\nn1:7\\n\"" << "记录数不一致" << 2500;
    // The error frame's field is nine bytes, the three characters in UTF-8, and its text reaches
    // the message after a colon.
    QTest::newRow("refuses") << "printf \"$H${M}e9:不好的\\n\"; exit 1" << "：不好的" << 2500;
}

void ImportTest::readerLimitsEndOnlyTheChild()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    QFETCH(int, milliseconds);
    QTemporaryDir dir;
    const QString reader = dir.filePath(QStringLiteral("reader.sh"));
    QFile file(reader);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // H the first frame; M and R a frame before the records and a record, as the mode has them.
    file.write("#!/bin/bash\nH='q10:qlv-reader1:2\\n'\n"
               "if [ \"$1\" = bill ]; then M='m5:UTF-81:,\\n'; R='r1:11:a'; else M=''; R='r1:a1:b1:c1:d1:e'; fi\n" +
               script.toUtf8() + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store::setReaderProgram(reader);
    // Wall time from the row, 64 KiB of output, 2 GiB of address space and one second of processor
    // time.
    const store::ReaderLimits limits{milliseconds, 1 << 16, 2048LL << 20, 1};
    const auto keepGoing = [](qint64) { return true; };
    const QString jet = fixture(QStringLiteral("currency.mdb"));
    const QString bill = dir.filePath(QStringLiteral("bill.csv"));
    QFile billFile(bill);
    QVERIFY(billFile.open(QIODevice::WriteOnly));
    billFile.write("日期,金额\n2026-01-01,3\n");
    billFile.close();
    // Both callers of the reader must name their file and report the same failure.
    for (const QString &kind : {QStringLiteral("older ledger"), QStringLiteral("bill")}) {
        const bool isBill = kind == QStringLiteral("bill");
        store::Connection connection(QStringLiteral("older"));
        QElapsedTimer clock;
        clock.start();
        try {
            if (isBill)
                store::readBill(bill, {}, keepGoing, limits);
            else
                store::openOlderLedger(connection, jet, keepGoing, limits);
            // Reached only if neither call threw.
            QFAIL(qPrintable(kind + QStringLiteral(": the reader's failure was not reported")));
        } catch (const store::Error &error) {
            const QString named = (isBill ? QStringLiteral("账单 %1 无法读取：") : QStringLiteral("历史数据库 %1 无法导入："))
                                      .arg(isBill ? bill : jet);
            QVERIFY2(error.text().startsWith(named) && error.text().contains(message), qPrintable(error.text()));
        }
        // Eight seconds of margin over the row's limit for killing the child and reading its
        // status.
        QVERIFY(clock.elapsed() < milliseconds + 8000);
        // A failed read leaves the connection closed.
        QVERIFY(!connection.connected());
    }
    // Restores the built reader for the tests that follow.
    store::setReaderProgram(QStringLiteral(QLV_READER));
}

// The import page with the reader killed by each of its limits: a clear
// error, the window painting while it waits, the ledger byte-identical.
void ImportTest::readerKilledByALimitLeavesTheLedgerAlone_data()
{
    QTest::addColumn<QString>("script"); // empty: the real reader
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("time") << "sleep 30" << "读取超过 1.5 秒的时间限制" << 1500;
    QTest::newRow("output") << "printf 'q10:qlv-reader1:2\\n'; yes 'r1:a1:b1:c1:d1:e'" << "输出超过 1 MiB 的限制"
                            << 30000;
    // A 40 MB remark cannot be read within 160 MiB of address space.
    QTest::newRow("memory") << "" << "内存" << 30000;
}

void ImportTest::readerKilledByALimitLeavesTheLedgerAlone()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    QFETCH(int, milliseconds);
    // The memory row relies on the real reader's address space limit.
    if (script.isEmpty() && !store::kReaderAddressSpaceLimited)
        QSKIP("a sanitizer build does not limit the reader's address space");
    ImportPage page;
    QTemporaryDir dir;
    if (!script.isEmpty()) {
        const QString reader = dir.filePath(QStringLiteral("reader.sh"));
        QFile file(reader);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script.toUtf8() + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        store::setReaderProgram(reader);
    }
    // Wall time from the row, 1 MiB of output, 160 MiB of address space and 60 seconds of
    // processor time.
    store::setReaderLimits({milliseconds, 1 << 20, 160LL << 20, 60});
    const QString path = page.olderFolder() + QStringLiteral("/qlv.dll");
    makeOlderLedger(path, {{"2019-03-01", "支", "餐饮", "1", ""}});
    // SQLite's printf repeats 'x' to the given precision, giving the record a 40,000,000-character
    // remark.
    testing::execute(path, QStringLiteral("update shouzhi set 备注 = printf('%.*c', 40000000, 'x')"));
    const QByteArray ledger = page.ledgerHash();
    page.choose(path);
    int ticks = 0;
    // Counts timer ticks during the blocking click; they can only fire while the import keeps
    // processing events.
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, [&ticks] { ++ticks; });
    painter.start(100);
    page.importButton()->click();
    // Restored right after the click, before any check can end the test early and leave them set.
    store::setReaderLimits({});
    store::setReaderProgram(QStringLiteral(QLV_READER));
    QCOMPARE(page.p.dialogs.boxes.size(), 1);
    QCOMPARE(page.p.dialogs.boxes.last().kind, ui::Box::Kind::Error);
    QVERIFY2(page.lastBox().startsWith(QStringLiteral("历史数据库 %1 无法导入：").arg(path)) &&
                 page.lastBox().contains(message),
             qPrintable(page.lastBox()));
    // Only the time row waits long enough (1.5 s at one tick per 100 ms) to demand five ticks.
    if (QTest::currentDataTag() == QByteArray("time"))
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QVERIFY(page.records().isEmpty());
    QCOMPARE(page.ledgerHash(), ledger);
    QVERIFY(page.importButton()->isEnabled());
}

QLV_GUI_TEST_MAIN(ImportTest)
#include "import_test.moc"
