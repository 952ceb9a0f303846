// The ledger's schema: versions and their upgrade, the checks on fenlei, and
// summary tables that stay exact and within the range of money.
#include "bulk.h"
#include "money.h"
#include "schema.h"
#include "store_fixture.h"

#include <random>

namespace {

// Top of the amount range: a single amount equal to it, or to its negative, is accepted, and any
// total that passes it by one ten-thousandth is refused.
const QString kLimit = QStringLiteral("922337203685477.5807");
// A piece of the error text for a total out of range.
const QString kOutOfRange = QStringLiteral("金额合计超出范围");

// One shouzhi record as the entry page gives it, with the amount as text.
struct Record {
    QString date, direction, category, amount;
};

// Each summary table beside the plain group-by of shouzhi it must equal.
const QList<std::pair<QString, QString>> kSummariesAndPlainSums = {
    {QStringLiteral("select 日期,方向,金额,笔数,有金额笔数 from rihuizong order by 1,2"),
     QStringLiteral("select 日期,ifnull(方向,''),sum(金额) as 金额,count(*),count(金额) from shouzhi "
                    "group by 1,2 order by 1,2")},
    {QStringLiteral("select 月份,方向,金额,笔数,有金额笔数 from yuehuizong order by 1,2"),
     QStringLiteral("select substr(日期,1,7),ifnull(方向,''),sum(金额) as 金额,count(*),count(金额) from shouzhi "
                    "group by 1,2 order by 1,2")},
    {QStringLiteral("select 月份,方向,项目,金额,笔数,有金额笔数 from leibiehuizong order by 1,2,3"),
     QStringLiteral("select substr(日期,1,7),ifnull(方向,''),ifnull(项目,''),sum(金额) as 金额,count(*),"
                    "count(金额) from shouzhi group by 1,2,3 order by 1,2,3")},
};

void verifySummariesEqualPlainSums(storetest::LedgerCopy &ledger)
{
    for (const auto &[summary, plain] : kSummariesAndPlainSums)
        QCOMPARE(ledger.rows(summary), ledger.rows(plain));
}

// Name of the index that the upgrade must add; the older index shouzhi_xiangmu must be gone
// afterwards.
const QString kDetailIndex = QStringLiteral("shouzhi_xiangmu_fangxiang");

// Names of every index on shouzhi, read from sqlite_master.
QStringList indexes(const QString &path)
{
    QStringList names;
    for (const QStringList &row : testing::rows(path, QStringLiteral(
             "select name from sqlite_master where type = 'index' and tbl_name = 'shouzhi'")))
        names << row.value(0);
    return names;
}

const QVariantMap kDetailOfMarch = {{QStringLiteral("category"), QStringLiteral("餐饮")},
                                    {QStringLiteral("direction"), QStringLiteral("支")},
                                    {QStringLiteral("period"), QStringLiteral("2024-03")}};

// The detail window's records of 餐饮 paid in March 2024.
QList<QStringList> detailRows(const QString &path)
{
    return testing::rows(path, store::sql::kCategoryRecordsInPeriod, kDetailOfMarch);
}

// The count that sizes the window's grid reads the index alone, and its rows come through it.
void verifyDetailUsesItsIndex(const QString &path)
{
    // Column 3 of each EXPLAIN QUERY PLAN row is its detail text; the rows are joined so that one
    // contains() checks the whole plan.
    const auto plan = [&](const QString &statement) {
        QString details;
        for (const QStringList &row : testing::rows(path, QStringLiteral("explain query plan ") + statement,
                                                    kDetailOfMarch))
            details += row.value(3) + u'\n';
        return details;
    };
    const QString count = plan(store::sql::countOf(store::sql::kCategoryRecordsInPeriod));
    // A covering index means the count reads no table rows.
    QVERIFY2(count.contains(QStringLiteral("USING COVERING INDEX ") + kDetailIndex), qPrintable(count));
    const QString window = plan(store::sql::windowOf(store::sql::kCategoryRecordsInPeriod));
    QVERIFY2(window.contains(QStringLiteral("INDEX ") + kDetailIndex), qPrintable(window));
    // No TEMP B-TREE means the rows come in index order, without a separate sort.
    QVERIFY2(!window.contains(QStringLiteral("TEMP B-TREE")), qPrintable(window));
}

// The version-1 create statements come from the file named by QLV_SCHEMA_V1; if that file cannot
// be read, the whole run stops.
QString schemaVersion1()
{
    QFile file(QStringLiteral(QLV_SCHEMA_V1));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the version-1 schema");
    return QString::fromUtf8(file.readAll());
}

} // namespace

Q_DECLARE_METATYPE(Record)

class StoreSchemaTest : public QObject {
    Q_OBJECT

private slots:
    // Writes a version-1 ledger with a null direction and category, a null amount, a blank
    // category name, a non-numeric sort number and a month total set to a real. It then checks
    // that the upgrade keeps every record and rebuilds the rest as expected.
    void upgradesAVersion1LedgerWithoutLosingARow()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("qlv.dll"));
        // The file exists, empty, before openNew writes the version-1 schema into it.
        QFile(path).open(QIODevice::WriteOnly);
        {
            store::Connection old(QStringLiteral("v1"));
            old.openNew(path, store::databasePassword());
            old.executeScript(schemaVersion1());
            old.executeScript(QStringLiteral(
                "insert into chushijine values('2024-01-01', 50000, '开始');"
                "insert into fenlei values('支', '餐饮', 10), ('支', '  ', 11), ('收', '工资', 'abc');"
                "insert into shouzhi values(1, '2024-03-07', '支', '餐饮', '', 125000, '午饭', '');"
                "insert into shouzhi values(2, '2024-03-07', '支', '交通', '', null, '', '');"
                "insert into shouzhi values(3, '2024-04-01', '收', '工资', '', 80000000, '', '');"
                "insert into shouzhi values(3001, '2024-03-09', '收', '餐饮', '', 20000, '退款', '');"
                "insert into shouzhi values(4, '2023-12-31', null, null, '', 10000, '', '');"
                // Enough records for the upgrade to report its progress.
                "with recursive n(i) as (select 5 union all select i + 1 from n where i < 3000) "
                "insert into shouzhi select i, '2022-01-01', '支', '餐饮', '', i, '', '' from n;"
                // The fault of version 1: a total the triggers had turned into a real.
                "update yuehuizong set 金额 = 1.5e19 where 月份 = '2024-03';"));
        }
        // Ordered by 编号, so row order cannot differ between the two reads.
        const QString records = QStringLiteral("select * from shouzhi order by 编号");
        // Read under version 1, before the upgrade, to show that every row and the detail window's
        // result survive it.
        const QList<QStringList> before = testing::rows(path, records);
        const QList<QStringList> detailBefore = detailRows(path);
        QVERIFY(!indexes(path).contains(kDetailIndex));

        store::Connection connection(QStringLiteral("upgrade"));
        connection.open(path, store::databasePassword());
        int ticks = 0;
        // The callback counts progress reports; the 2996 extra records make at least one happen.
        store::bringLedgerUpToDate(connection, [&ticks] { ++ticks; });
        connection.close();
        QVERIFY(ticks > 0);

        QCOMPARE(testing::rows(path, QStringLiteral("pragma user_version")),
                 QList<QStringList>{{QString::number(store::sql::kSchemaVersion)}});
        // Every shouzhi row is unchanged, value for value as text.
        QCOMPARE(testing::rows(path, records), before);
        // The detail window's filter is served by the index with the direction, its count from the index alone.
        QVERIFY(indexes(path).contains(kDetailIndex));
        QVERIFY(!indexes(path).contains(QStringLiteral("shouzhi_xiangmu")));
        QCOMPARE(detailRows(path), detailBefore);
        // Of the March records, only 编号 1 is both 支 and 餐饮: 3001 is 餐饮 but 收, and 2 is 交通. Its
        // 125000 units show as 12.5.
        QCOMPARE(detailRows(path), (QList<QStringList>{{"2024-03-07", "支", "餐饮", "12.5", "午饭"}}));
        verifyDetailUsesItsIndex(path);
        // The blank category with number 11 comes back as 未命名分类2, and the sort number 'abc' comes
        // back as 99, while the valid row is kept as it was.
        QCOMPARE(testing::rows(path, QStringLiteral("select * from fenlei order by 方向, 分类")),
                 (QList<QStringList>{{"支", "未命名分类2", "11"}, {"支", "餐饮", "10"}, {"收", "工资", "99"}}));
        // yuehuizong is rebuilt from shouzhi, so the 1.5e19 in 2024-03 is gone. For 2022-01: 编号 5
        // to 3000 give 2996 records of i units each, summing 4501500 - 10 = 4501490 units, shown
        // as 450.149. 2024-03 支 has 12.5 and one null, so 2 records, 1 with an amount. The 2023-12
        // record without a direction is summed under ''.
        QCOMPARE(testing::rows(path, QStringLiteral("select * from yuehuizong order by 1, 2")),
                 (QList<QStringList>{{"2022-01", "支", "450.149", "2996", "2996"},
                                     {"2023-12", "", "1", "1", "1"},
                                     {"2024-03", "支", "12.5", "2", "1"},
                                     {"2024-03", "收", "2", "1", "1"},
                                     {"2024-04", "收", "8000", "1", "1"}}));
        // A second opening finds it up to date and changes nothing.
        const QByteArray upgraded = storetest::fileBytes(path);
        // Comparing the whole file byte for byte shows the second call wrote nothing.
        connection.open(path, store::databasePassword());
        store::bringLedgerUpToDate(connection);
        connection.close();
        QCOMPARE(storetest::fileBytes(path), upgraded);
    }

    // A ledger whose tables differ from its version's in one column: the
    // check at opening refuses it, before an upgrade, with the file untouched.
    void columnsOfEveryTableAreChecked_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("from"); // first occurrence in the version's create statements
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("fault"); // empty: the ledger is accepted

        // A fragment of shouzhi's create statement, replaced in several rows to change, drop or
        // add a column around 金额.
        const QString amount = QStringLiteral("    金额 integer,\n    备注 text,");
        // Rows with an empty fault must open and be brought up to the current version.
        QTest::newRow("as created") << 3 << QString() << QString() << QString();
        // Type names are compared without regard to case.
        QTest::newRow("type in capitals") << 3 << amount << QStringLiteral("    金额 INTEGER,\n    备注 text,")
                                          << QString();
        QTest::newRow("金额 text") << 3 << amount << QStringLiteral("    金额 text,\n    备注 text,")
                                  << QStringLiteral("数据表 shouzhi 的列 金额 类型为 text，应为 integer");
        QTest::newRow("金额 real") << 3 << amount << QStringLiteral("    金额 real,\n    备注 text,")
                                  << QStringLiteral("数据表 shouzhi 的列 金额 类型为 real，应为 integer");
        // A column with no declared type is named as such in the error.
        QTest::newRow("金额 without type") << 3 << amount << QStringLiteral("    金额,\n    备注 text,")
                                          << QStringLiteral("数据表 shouzhi 的列 金额 类型为 （未声明）");
        QTest::newRow("日期 integer") << 3 << QStringLiteral("    日期 text not null,\n    方向 text,")
                                     << QStringLiteral("    日期 integer not null,\n    方向 text,")
                                     << QStringLiteral("数据表 shouzhi 的列 日期 类型为 integer，应为 text");
        // rihuizong is the first summary table written.
        QTest::newRow("rihuizong.金额 real") << 3 << QStringLiteral("    金额 integer check")
                                            << QStringLiteral("    金额 real check")
                                            << QStringLiteral("数据表 rihuizong 的列 金额 类型为 real，应为 integer");
        // With 备注 dropped, the column is reported missing. In the next row, 来源 is inserted after
        // 备注, so 附注 moves to column 9 and column 8 is reported by position.
        QTest::newRow("shouzhi without 备注") << 3 << amount << QStringLiteral("    金额 integer,")
                                             << QStringLiteral("数据表 shouzhi 缺少列 备注");
        QTest::newRow("shouzhi with another column") << 3 << amount
                                                     << QStringLiteral("    金额 integer,\n    备注 text,\n    来源 text,")
                                                     << QStringLiteral("数据表 shouzhi 第 8 列是 来源，应为 附注");
        // A column after the last expected one is reported as extra.
        QTest::newRow("shouzhi with a column more at its end")
            << 3 << QStringLiteral("    附注 text,\n") << QStringLiteral("    附注 text,\n    来源 text,\n")
            << QStringLiteral("数据表 shouzhi 多出列 来源");
        QTest::newRow("zhangdanyingshe without 映射") << 3 << QStringLiteral("    标题 text primary key,\n    映射 text not null")
                                                    << QStringLiteral("    标题 text primary key")
                                                    << QStringLiteral("数据表 zhangdanyingshe 缺少列 映射");
        QTest::newRow("version 1 as written") << 1 << QString() << QString() << QString();
        // For a version-1 or version-2 ledger, the expected message also names the version.
        QTest::newRow("version 1, 金额 text") << 1 << amount << QStringLiteral("    金额 text,\n    备注 text,")
                                            << QStringLiteral("数据表 shouzhi 的列 金额 类型为 text，应为 integer，与版本 1");
        QTest::newRow("version 1, fenlei.序号 text") << 1 << QStringLiteral("    序号 integer not null default 99")
                                                   << QStringLiteral("    序号 text not null default 99")
                                                   << QStringLiteral("数据表 fenlei 的列 序号 类型为 text");
        QTest::newRow("version 2 as written") << 2 << QString() << QString() << QString();
        QTest::newRow("version 2, shouzhi without 备注") << 2 << amount << QStringLiteral("    金额 integer,")
                                                       << QStringLiteral("数据表 shouzhi 缺少列 备注，与版本 2");
    }

    void columnsOfEveryTableAreChecked()
    {
        QFETCH(int, version);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, fault);
        // Version 2 is version 1 after its upgrade script.
        QString schema = version == 3 ? store::sql::createSchema() : schemaVersion1();
        // Only the first occurrence is replaced; a fragment missing from the schema fails the row
        // instead of testing an unchanged ledger. Version 3 here means the current createSchema().
        if (!from.isEmpty()) {
            const qsizetype at = schema.indexOf(from);
            QVERIFY2(at >= 0, "the change does not apply to the version's create statements");
            schema.replace(at, from.size(), to);
        }
        // Appending the upgrade script to version 1 gives a version-2 ledger, as the user_version
        // check below confirms.
        if (version == 2)
            schema += store::sql::upgradeFromVersion1();
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("qlv.dll"));
        testing::writeLedgerFromSchema(path, schema);
        QCOMPARE(testing::rows(path, QStringLiteral("pragma user_version")),
                 QList<QStringList>{{QString::number(version)}});
        // Kept to show that a refused ledger stays the same, byte for byte.
        const QByteArray bytes = storetest::fileBytes(path);

        store::Connection connection(QStringLiteral("opening"));
        connection.open(path, store::databasePassword());
        try {
            store::bringLedgerUpToDate(connection);
            // Reached only when no error was thrown; a row that expects a fault fails here.
            QVERIFY2(fault.isEmpty(), "the ledger was accepted");
        } catch (const store::Error &error) {
            QVERIFY2(!fault.isEmpty() && error.text().contains(fault), qPrintable(error.text()));
            connection.close();
            QCOMPARE(storetest::fileBytes(path), bytes);
            return;
        }
        connection.close();
        QCOMPARE(testing::rows(path, QStringLiteral("pragma user_version")),
                 QList<QStringList>{{QString::number(store::sql::kSchemaVersion)}});
    }

    void newLedgerServesTheDetailWindowFromItsIndex()
    {
        storetest::LedgerCopy ledger;
        // The copy's own connection is closed before the file is read by path.
        ledger.connection.close();
        verifyDetailUsesItsIndex(ledger.path());
    }

    void categoryChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        QTest::newRow("plain name") << QStringLiteral("零食") << true;
        QTest::newRow("blanks around") << QStringLiteral("  零食 ") << true;
        // U+3000 is above code 32, so it counts as a character and the name is stored.
        QTest::newRow("ideographic space only") << QStringLiteral("\u3000") << true; // code above 32
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks only") << QStringLiteral("   ") << false;
        // Names made only of codes 32 and below, such as tab, CR, LF, space and 0x1f, are refused,
        // as is the empty name.
        QTest::newRow("tab and newline only") << QStringLiteral("\t\r\n \x1f") << false;
    }

    void categoryChecks()
    {
        QFETCH(QString, name);
        QFETCH(bool, stored);
        storetest::LedgerCopy ledger;
        // The record is added first with the same category, so the end of the case can show that a
        // record keeps a category that is gone from fenlei.
        ledger.addRecord(QStringLiteral("2024-03-07"), QStringLiteral("支"), name, QStringLiteral("1"));
        const QString ofName = QStringLiteral("select 方向, 序号 from fenlei where 分类 = :name");
        const QVariantMap params{{QStringLiteral("direction"), QStringLiteral("支")},
                                 {QStringLiteral("category"), name}};
        try {
            // Added without a sort number; a refused name throws here and goes to the catch.
            ledger.query.executeWith(store::sql::kAddCategory, params);
            QVERIFY(stored);
            // Added without a number: the schema's default.
            QCOMPARE(ledger.rows(ofName, {{QStringLiteral("name"), name}}),
                     (QList<QStringList>{{"支", QString::number(store::sql::kDefaultSortNumber)}}));
            // Deleted again, so both the stored and the refused path end with no fenlei row of
            // that name.
            ledger.query.executeWith(store::sql::kDeleteCategory, params);
        } catch (const store::Error &error) {
            QVERIFY2(!stored, qPrintable(error.text()));
        }
        // After either path, fenlei has no row of this name, while the record added above still
        // carries it; then setting every row's 序号 to a word must throw.
        QVERIFY(ledger.rows(ofName, {{QStringLiteral("name"), name}}).isEmpty());
        // Categories come and go; the records keep theirs.
        QCOMPARE(ledger.rows(QStringLiteral("select 项目 from shouzhi")), QList<QStringList>{{name}});
        // A sort number is a whole number.
        QVERIFY_THROWS_EXCEPTION(store::Error, ledger.query.executeWith(
            QStringLiteral("update fenlei set 序号 = 'zehn'")));
    }

    // Random inserts, deletes, updates of every counted column, bulk appends
    // and resets: the summaries equal the plain sums after each step.
    void summariesStayEqualToPlainSums()
    {
        storetest::LedgerCopy ledger;
        // A fixed seed makes the 400 steps the same on every run, so a failure can be reproduced.
        std::mt19937 random(1312);
        const QStringList directions{QStringLiteral("支"), QStringLiteral("收")};
        const QStringList categories{QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("工资")};
        const auto pick = [&random](const QStringList &from) { return from[int(random() % from.size())]; };
        const auto date = [&random] {
            // Only days 1 to 3 of each month over two years, so many records share a day and a
            // month, and summary rows are updated rather than only added.
            return QDate(2023 + int(random() % 2), 1 + int(random() % 12), 1 + int(random() % 3))
                .toString(Qt::ISODate);
        };
        // An amount in ten-thousandths, or none.
        const auto amount = [&random] {
            // One amount in five is null; the others run from -50000 to 149999 units, with both
            // signs, so totals rise and fall.
            return random() % 5 == 0 ? QVariant() : QVariant(qint64(random() % 200000) - 50000);
        };
        // Turns units into the text that BulkAppend takes; a null amount becomes an empty string.
        const auto amountText = [](const QVariant &units) {
            return units.isNull() ? QString() : store::Money::fromUnits(units.toLongLong()).toString();
        };
        // Picks the 编号 of an existing record, or returns an empty string when shouzhi is empty.
        const auto anyKey = [&] {
            const QList<QStringList> keys = ledger.rows(QStringLiteral("select 编号 from shouzhi"));
            return keys.isEmpty() ? QString() : keys[int(random() % keys.size())].front();
        };
        const QStringList columns{QStringLiteral("日期"), QStringLiteral("方向"), QStringLiteral("项目"),
                                  QStringLiteral("金额")};
        for (int step = 0; step < 400; ++step) {
            // Of the 20 values, 0 to 7 append (8 in 20), 8 to 10 delete, 11 to 17 update one
            // column, 18 bulk-appends and 19 deletes everything.
            const int action = int(random() % 20);
            const QString key = anyKey();
            // An empty ledger always appends, since there is no key to delete or update.
            if (action < 8 || key.isEmpty()) {
                ledger.query.executeWith(store::sql::kAppendRecord, {{QStringLiteral("date"), date()},
                                                                     {QStringLiteral("direction"), pick(directions)},
                                                                     {QStringLiteral("category"), pick(categories)},
                                                                     {QStringLiteral("amount"), amount()},
                                                                     {QStringLiteral("remark"), QString()}});
            } else if (action < 11) {
                ledger.query.executeWith(store::sql::deleteRowByKey(QStringLiteral("shouzhi")),
                                         {{QStringLiteral("key"), key}});
            } else if (action < 18) {
                const QString column = pick(columns);
                const QVariant value = column == QStringLiteral("日期")   ? QVariant(date())
                                       : column == QStringLiteral("方向") ? QVariant(pick(directions))
                                       : column == QStringLiteral("项目") ? QVariant(pick(categories))
                                                                          : amount();
                // The column name goes into the statement text, because a bound parameter can only
                // carry a value; the name comes only from the fixed list above.
                ledger.query.executeWith(QStringLiteral("update shouzhi set %1 = :value where 编号 = :key").arg(column),
                                         {{QStringLiteral("value"), value}, {QStringLiteral("key"), key}});
            } else if (action < 19) {
                store::BulkAppend bulk(ledger.connection);
                // Adds between 0 and 29 records; with 0, the commit adds nothing.
                for (int i = int(random() % 30); i > 0; --i)
                    bulk.add(date(), pick(directions), pick(categories), amountText(amount()), QString());
                bulk.commit();
            } else {
                ledger.query.executeWith(store::sql::kDeleteAllRecords);
                // Deleting every record must empty the summary tables too.
                QVERIFY(ledger.rows(QStringLiteral("select * from leibiehuizong")).isEmpty());
            }
            // Checked after every step, so the first step that breaks a summary is the one that
            // fails.
            verifySummariesEqualPlainSums(ledger);
        }
        QVERIFY(ledger.recordCount() > 0);
    }

    // Each row: records already there, then one more that is refused or not.
    void totalsStayInRange_data()
    {
        QTest::addColumn<QList<Record>>("present");
        QTest::addColumn<Record>("added");
        QTest::addColumn<bool>("refused");
        const QString out = QStringLiteral("支"), in = QStringLiteral("收"), food = QStringLiteral("餐饮");
        // Every row starts from a record at or near kLimit, so one ten-thousandth more crosses a
        // total.
        const Record atLimit{QStringLiteral("2024-03-07"), out, food, kLimit};
        QTest::newRow("single amount at the limit") << QList<Record>{} << atLimit << false;
        QTest::newRow("single amount at the negative limit")
            << QList<Record>{} << Record{QStringLiteral("2024-03-07"), out, food, u'-' + kLimit} << false;
        // Same day and direction but another category: leibiehuizong keeps the two apart, yet the
        // day total crosses.
        QTest::newRow("day total crosses")
            << QList<Record>{atLimit} << Record{QStringLiteral("2024-03-07"), out, QStringLiteral("交通"),
                                                QStringLiteral("0.0001")} << true;
        // -kLimit minus 0.0002 lies two units below the negative limit.
        QTest::newRow("negative day total crosses")
            << QList<Record>{{QStringLiteral("2024-03-07"), out, food, u'-' + kLimit}}
            << Record{QStringLiteral("2024-03-07"), out, food, QStringLiteral("-0.0002")} << true;
        // -2^63 fits a 64-bit integer but not the range, which is symmetric.
        QTest::newRow("negative day total reaches -2^63")
            << QList<Record>{{QStringLiteral("2024-03-07"), out, food, u'-' + kLimit}}
            << Record{QStringLiteral("2024-03-07"), out, QStringLiteral("交通"), QStringLiteral("-0.0001")} << true;
        // The next day in the same month: each day total stays in range, but the month total
        // crosses.
        QTest::newRow("month total crosses")
            << QList<Record>{atLimit} << Record{QStringLiteral("2024-03-08"), out, food, QStringLiteral("0.0001")}
            << true;
        // Another month of the same year, with another category, so only the year total crosses.
        QTest::newRow("year total crosses")
            << QList<Record>{atLimit} << Record{QStringLiteral("2024-11-30"), out, QStringLiteral("交通"),
                                                QStringLiteral("0.0001")} << true;
        // Another year altogether: only the running balance since the opening date, 2000-01-01 in
        // the test below, crosses.
        QTest::newRow("balance crosses over the years")
            << QList<Record>{atLimit} << Record{QStringLiteral("2025-01-01"), out, food, QStringLiteral("0.0001")}
            << true;
        // 1999 is before the opening date, so its amount counts only in its own year, and the 2025
        // record is accepted.
        QTest::newRow("before the opening date only the year counts")
            << QList<Record>{{QStringLiteral("1999-03-07"), out, food, kLimit}}
            << Record{QStringLiteral("2025-01-01"), out, food, QStringLiteral("0.0001")} << false;
        // 2000-01-15 falls after the opening day within the opening month, so it is in the
        // balance, and the 2001 record crosses.
        QTest::newRow("balance counts the opening month's later days")
            << QList<Record>{{QStringLiteral("2000-01-15"), out, food, kLimit}}
            << Record{QStringLiteral("2001-02-01"), out, food, QStringLiteral("0.0001")} << true;
        // A record on the opening date itself is left out of the balance, so the same 2001 record
        // is accepted.
        QTest::newRow("a record of the opening date is not in the balance")
            << QList<Record>{{QStringLiteral("2000-01-01"), out, food, kLimit}}
            << Record{QStringLiteral("2001-02-01"), out, food, QStringLiteral("0.0001")} << false;
        // 支 and 收, each at the limit, are summed apart, so neither crosses.
        QTest::newRow("directions are summed apart")
            << QList<Record>{atLimit} << Record{QStringLiteral("2024-03-07"), in, food, kLimit} << false;
        // -1 brings the day total back below kLimit.
        QTest::newRow("back inside the range")
            << QList<Record>{atLimit} << Record{QStringLiteral("2024-03-07"), out, food, QStringLiteral("-1")}
            << false;
    }

    void totalsStayInRange()
    {
        QFETCH(QList<Record>, present);
        QFETCH(Record, added);
        QFETCH(bool, refused);
        // Each row runs twice, once through the insert and once through BulkAppend, each time on a
        // fresh copy.
        for (bool bulk : {false, true}) {
            storetest::LedgerCopy ledger;
            // Sets the opening date to 2000-01-01 with amount 0; the balance rows above are built
            // around that date.
            ledger.query.executeWith(store::sql::kUpdateOpeningBalance,
                                     {{QStringLiteral("date"), QStringLiteral("2000-01-01")},
                                      {QStringLiteral("amount"), QStringLiteral("0")},
                                      {QStringLiteral("remark"), QString()}});
            for (const Record &r : present)
                ledger.addRecord(r.date, r.direction, r.category, r.amount);
            try {
                if (bulk) {
                    store::BulkAppend append(ledger.connection);
                    append.add(added.date, added.direction, added.category, added.amount, QString());
                    append.commit();
                } else {
                    ledger.addRecord(added.date, added.direction, added.category, added.amount);
                }
                QVERIFY2(!refused, bulk ? "bulk append" : "insert");
            } catch (const store::Error &error) {
                QVERIFY2(refused, qPrintable(error.text()));
                QVERIFY2(error.text().contains(kOutOfRange), qPrintable(error.text()));
                // A refused record leaves the count as it was, so nothing was half written.
                QCOMPARE(ledger.recordCount(), int(present.size()));
            }
            // The summaries must equal the plain sums after a refusal as well.
            verifySummariesEqualPlainSums(ledger);
        }
    }

    void changedAmountStaysInRange()
    {
        storetest::LedgerCopy ledger;
        ledger.addRecord(QStringLiteral("2024-03-07"), QStringLiteral("支"), QStringLiteral("餐饮"), kLimit);
        ledger.addRecord(QStringLiteral("2024-03-08"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("0"));
        // Raising the second record from 0 to 1 would carry the month total past kLimit, so the
        // update is refused.
        QVERIFY_THROWS_EXCEPTION(store::Error, ledger.query.executeWith(
            QStringLiteral("update shouzhi set 金额 = 1 where 日期 = '2024-03-08'")));
        // Nor can another program put a floating-point total into the summaries.
        QVERIFY_THROWS_EXCEPTION(store::Error, ledger.query.executeWith(
            QStringLiteral("update yuehuizong set 金额 = 1.5")));
        // After both refused updates, the summaries still equal the plain sums and the two amounts
        // are as inserted.
        verifySummariesEqualPlainSums(ledger);
        QCOMPARE(ledger.rows(QStringLiteral("select 金额 from shouzhi order by 日期")),
                 (QList<QStringList>{{kLimit}, {"0"}}));
    }

    void moneySumsAreChecked_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<bool>("adds");      // a + b fits
        QTest::addColumn<bool>("subtracts"); // a - b fits
        constexpr qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
        QTest::newRow("small") << qint64(5) << qint64(-7) << true << true;
        QTest::newRow("at the top") << max << qint64(1) << false << true;
        // min + 1 fits; min - 1 would go below the 64-bit range.
        QTest::newRow("at the bottom") << min << qint64(1) << true << false;
        // max - max is 0 and fits; max + max does not.
        QTest::newRow("largest both") << max << max << false << true;
        QTest::newRow("smallest minus largest") << min << max << true << false;
        // -max + (-1) equals -2^63, which fits a qint64 but not the symmetric range, so the sum is
        // refused; the difference -max + 1 fits.
        QTest::newRow("reaching -2^63") << -max << qint64(-1) << false << true;
        // The same value reached by subtraction: -max - 1 is refused, while -max + 1 is allowed.
        QTest::newRow("reaching -2^63 by subtracting") << -max << qint64(1) << true << false;
    }

    void moneySumsAreChecked()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(bool, adds);
        QFETCH(bool, subtracts);
        // Both operands are built from raw units; each operation must either give the exact qint64
        // result or throw store::Error.
        const store::Money x = store::Money::fromUnits(a), y = store::Money::fromUnits(b);
        if (adds)
            QCOMPARE((x + y).units(), a + b);
        else
            QVERIFY_THROWS_EXCEPTION(store::Error, x + y);
        if (subtracts)
            QCOMPARE((x - y).units(), a - b);
        else
            QVERIFY_THROWS_EXCEPTION(store::Error, x - y);
    }
};

QTEST_GUILESS_MAIN(StoreSchemaTest)
#include "store_schema_test.moc"
