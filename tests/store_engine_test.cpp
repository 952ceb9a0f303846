// The engine operations the pages rely on, on a temporary ledger.
#include "harness.h"
#include "money.h"
#include "store_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using storetest::LedgerCopy;

namespace {
// Column names read by several tests below.
const QString kRemark = QStringLiteral("备注");
const QString kAmount = QStringLiteral("金额");

// Takes the rows by value and sorts that copy, so a comparison does not depend on the order in
// which a total statement returns its rows.
QList<QStringList> sorted(QList<QStringList> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

class StoreEngineTest : public QObject {
    Q_OBJECT

private slots:
    void linesAreJoinedByLineBreaks();
    void namedParameters();
    // Each *_data slot declares columns and rows, and QtTest runs the slot of the same name once
    // for each row, fetching the values with QFETCH.
    void navigation_data();
    void navigation();
    void rowOfKeyIsWhereTheResultShowsIt_data();
    void rowOfKeyIsWhereTheResultShowsIt();
    void searchReadsInTheBackground();
    void searchThatTakesAMomentIsReadAtOnce();
    void searchInsideATransactionSeesItsWrites();
    void nullFieldIsEmptyTextAndNullValue();
    void missingFieldIsRefusedByName();
    void deleteCurrentRemovesTheRowAtOnce();
    void deleteGoesByTheRecordKey();
    void appendAndPostByPosition();
    void appendRefusesTextThatDoesNotConvert_data();
    void appendRefusesTextThatDoesNotConvert();
    void refusedStatementCarriesTheEngineText_data();
    void refusedStatementCarriesTheEngineText();
    void moneyTexts_data();
    void moneyTexts();
    void sumsAreExact();
    void moneyIsShownWithoutTrailingZeros_data();
    void moneyIsShownWithoutTrailingZeros();
    void awkwardTextsComeBackExactly_data();
    void awkwardTextsComeBackExactly();
};

// A "--" comment on one line must end at the line break, not swallow the rest.
void StoreEngineTest::linesAreJoinedByLineBreaks()
{
    // Every test builds its own LedgerCopy and works through its query member, so writes in one
    // test never reach another.
    LedgerCopy ledger;
    store::Query &q = ledger.query;
    // addSql adds to whatever statement the query already holds, so the statement is cleared
    // first.
    q.clearSql();
    q.addSql(QStringLiteral("select 分类 from fenlei -- the categories"));
    q.addSql(QStringLiteral("where 方向 = '收'"));
    q.addSql(QStringLiteral("order by 序号"));
    // The lines are joined with "\n" and no trailing break; joined by spaces, the "--" comment
    // would run to the end and leave the select without its where and order.
    QCOMPARE(q.sql(), QStringLiteral("select 分类 from fenlei -- the categories\nwhere 方向 = '收'\norder by 序号"));
    q.open();
    // The first category of direction 收 is 工资, and there are six of them.
    QCOMPARE(q.fieldText(QStringLiteral("分类")), QStringLiteral("工资"));
    QCOMPARE(q.recordCount(), 6);

    // clearSql leaves nothing of the old statement behind.
    q.close();
    // After clearSql, "select 1 as one" must stand alone; any leftover text would change the row
    // count or break the statement.
    q.clearSql();
    q.addSql(QStringLiteral("select 1 as one"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
}

void StoreEngineTest::namedParameters()
{
    LedgerCopy ledger;
    store::Query &q = ledger.query;
    q.close();
    q.clearSql();
    // :direction and :from are named placeholders; setParam names them without the colon.
    q.addSql(QStringLiteral("select 分类 from fenlei where 方向 = :direction and 序号 >= :from order by 序号"));
    q.setParam(QStringLiteral("direction"), QStringLiteral("支"));
    // A text value and an int bind the same way.
    q.setParam(QStringLiteral("from"), 20);
    q.open();
    QCOMPARE(q.fieldText(QStringLiteral("分类")), QStringLiteral("购物"));

    // The statement and its values stay: opening again runs it again.
    q.close();
    q.open();
    QCOMPARE(q.fieldText(QStringLiteral("分类")), QStringLiteral("购物"));

    // A value is a value, never statement text.
    q.openWith(QStringLiteral("select count(*) as n from fenlei where 方向 = :d"),
               {{QStringLiteral("d"), QStringLiteral("支' or '1'='1")}});
    QCOMPARE(q.fieldText(QStringLiteral("n")), QStringLiteral("0"));
}

void StoreEngineTest::navigation_data()
{
    // 0, 1 and 3 rows cover the empty and edge cases; 10000 rows make the walk cross batch
    // boundaries.
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("three rows") << 3;
    QTest::newRow("many rows, read in batches") << 10000;
}

void StoreEngineTest::navigation()
{
    QFETCH(int, rows);
    LedgerCopy ledger;
    store::Query &q = ledger.query;
    // The recursive part always yields 1 before it checks the limit, so the outer "i <= :rows" is
    // what makes rows = 0 give an empty result.
    const QString counting = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < :rows) "
        "select i from n where i <= :rows order by i");

    q.openWith(counting, {{QStringLiteral("rows"), rows}});
    QCOMPARE(q.eof(), rows == 0);
    int seen = 0;
    // The nth row read must hold the number n, so rows arrive in order and none is skipped or
    // repeated.
    for (q.first(); !q.eof(); q.next()) {
        ++seen;
        QCOMPARE(q.fieldText(QStringLiteral("i")), QString::number(seen));
    }
    QCOMPARE(seen, rows);
    // next past the last row is not an error; the query simply stays at its end.
    q.next(); // past the end stays at the end
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), rows);
    // first rewinds after the end has been reached, so a result can be walked again.
    q.first();
    QCOMPARE(q.eof(), rows == 0);
    if (rows > 0)
        QCOMPARE(q.fieldText(QStringLiteral("i")), QStringLiteral("1"));

    // Record count is exact straight after opening, before any row is read.
    q.openWith(counting, {{QStringLiteral("rows"), rows}});
    QCOMPARE(q.recordCount(), rows);
    QCOMPARE(q.currentRow(), 0);
}

void StoreEngineTest::rowOfKeyIsWhereTheResultShowsIt_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("keyword");
    // Four statements; the last has no key column first, so rowOfKey must find nothing in it.
    QTest::newRow("every record") << store::sql::kAllRecords << QString();
    QTest::newRow("a search") << store::sql::kSearchRemark << QStringLiteral("午饭");
    QTest::newRow("another short result, walked")
        << QStringLiteral("select * from shouzhi where 编号 > 400 order by 编号") << QString();
    QTest::newRow("a result without the record number")
        << store::sql::kCategoryRecordsInPeriod << QString();
}

// Several records a day over several windows, so that both the days before
// and the records of the same day count.
void StoreEngineTest::rowOfKeyIsWhereTheResultShowsIt()
{
    QFETCH(QString, statement);
    QFETCH(QString, keyword);
    LedgerCopy ledger;
    store::Query &q = ledger.query;
    // Inserts keys 1 to 600 over 37 days (i % 37), each amount i * 10000 units, every third remark
    // 午饭: 200 lunches, and many records share a day.
    q.executeWith(QStringLiteral(
        "insert into shouzhi(编号,日期,方向,项目,金额,备注) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
        "select i, date('2024-01-01', '+' || (i % 37) || ' days'), '支', '餐饮', i * 10000, "
        "case when i % 3 = 0 then '午饭' else '地铁' end from n"));
    // Every statement gets all four names, whichever of them it uses.
    q.openWith(statement, {{QStringLiteral("keyword"), keyword},
                           {QStringLiteral("category"), QStringLiteral("餐饮")},
                           {QStringLiteral("direction"), QStringLiteral("支")},
                           {QStringLiteral("period"), QStringLiteral("2024-01")}});
    // More than 128 rows, so the checks reach rows beyond the first 128.
    QVERIFY(q.recordCount() > 128);
    // When column 0 is not the record key, rowOfKey gives -1 even for key 1, which is in the
    // ledger.
    if (q.fieldName(0) != store::sql::kKeyColumn) {
        QCOMPARE(q.rowOfKey(1), -1);
        return;
    }
    // Each row's key, read from column 0, must lead back to that same row.
    for (int row = 0; row < q.recordCount(); ++row)
        QCOMPARE(q.rowOfKey(q.value(row, 0).toLongLong()), row);
    // 601 is one past the 600 keys inserted.
    QCOMPARE(q.rowOfKey(601), -1); // not in the ledger
    // Key 1 has the remark 地铁 (1 % 3 is not 0), so the search for 午饭 leaves it out.
    if (!keyword.isEmpty())
        QCOMPARE(q.rowOfKey(1), -1); // in the ledger, not in the result
}

namespace {
// 1,500 records over 37 days, every third one 午饭: four windows of matches.
void addLunches(LedgerCopy &ledger)
{
    // i % 3 = 0 for 500 of the 1500 keys, so a search for 午饭 finds 500 records.
    ledger.query.executeWith(QStringLiteral(
        "insert into shouzhi(编号,日期,方向,项目,金额,备注) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1500) "
        "select i, date('2024-01-01', '+' || (i % 37) || ' days'), '支', '餐饮', i * 10000, "
        "case when i % 3 = 0 then '午饭' else '地铁' end from n"));
}
// Binds :keyword for the remark search.
const QVariantMap kLunch = {{QStringLiteral("keyword"), QStringLiteral("午饭")}};
} // namespace

// The first rows come, then the count; closing drops what is still on the
// way; a deletion waits for the count, which then stays exact.
void StoreEngineTest::searchReadsInTheBackground()
{
    // The test lets each held background read go with letThrough and counts holds with timesHeld.
    testing::HeldReads held;
    LedgerCopy ledger;
    addLunches(ledger);
    store::Query &q = ledger.query;
    q.setReadsInBackground(true);
    QSignalSpy arrived(&q, &store::Query::rowsArrived);
    QSignalSpy failed(&q, &store::Query::readFailed);
    // The same search read at once through the fixture: the reference for what the background read
    // must deliver.
    const QList<QStringList> plain = ledger.rows(store::sql::kSearchRemark, kLunch);

    // While reading and before any rows have arrived, the count is 0.
    q.openWith(store::sql::kSearchRemark, kLunch);
    QVERIFY(q.isReading());
    QCOMPARE(q.recordCount(), 0);
    // The first release delivers 128 rows with reading still going on; the second delivers the
    // rest, 500 in all, and reading ends.
    held.letThrough();
    QVERIFY(arrived.wait());
    QCOMPARE(q.recordCount(), 128);
    QVERIFY(q.isReading());
    QCOMPARE(testing::allTexts(q), plain.mid(0, 128));
    held.letThrough();
    QVERIFY(arrived.wait());
    QVERIFY(!q.isReading());
    QCOMPARE(q.recordCount(), 500);
    QCOMPARE(testing::allTexts(q), plain);

    // Closed while the thread waits: nothing of that read arrives.
    arrived.clear();
    q.openWith(store::sql::kSearchRemark, kLunch);
    // The third hold: two came from the first open, one from this one.
    QTRY_COMPARE(held.timesHeld(), 3);
    q.close();
    // Waits 50 ms for a late delivery, which must not come after close.
    QTest::qWait(50);
    QCOMPARE(arrived.count(), 0);
    QVERIFY(!q.isReading());

    // A query that goes while its thread waits takes the thread with it.
    {
        // The fourth hold belongs to this query; the block destroys it while its read is held, and
        // q is used normally afterwards.
        store::Query going(ledger.connection, QStringLiteral("going"));
        going.setReadsInBackground(true);
        going.openWith(store::sql::kSearchRemark, kLunch);
        QTRY_COMPARE(held.timesHeld(), 4);
    }

    // A deletion during the count.
    q.openWith(store::sql::kSearchRemark, kLunch);
    // The first release brings 128 rows; the second lets the rest go, and deleteCurrent then
    // removes row 0: 500 - 1 = 499 rows shown, 1500 - 1 = 1499 left in the ledger.
    held.letThrough();
    QVERIFY(arrived.wait());
    held.letThrough();
    q.deleteCurrent();
    QVERIFY(!q.isReading());
    QCOMPARE(q.recordCount(), 499);
    // Row 0 was deleted, so the result is the reference without its first row.
    QCOMPARE(testing::allTexts(q), plain.mid(1));
    QCOMPARE(ledger.recordCount(), 1499);
    // Neither the close, the destroyed query nor the deletion may report a failed read.
    QCOMPARE(failed.count(), 0);
}

void StoreEngineTest::searchThatTakesAMomentIsReadAtOnce()
{
    // No HeldReads here; the test expects the read to be over by the time openWith returns, with
    // all 500 rows present.
    LedgerCopy ledger;
    addLunches(ledger);
    store::Query &q = ledger.query;
    q.setReadsInBackground(true);
    q.openWith(store::sql::kSearchRemark, kLunch);
    QVERIFY(!q.isReading());
    QCOMPARE(q.recordCount(), 500);
    QCOMPARE(testing::allTexts(q), ledger.rows(store::sql::kSearchRemark, kLunch));
}

// The thread's connection could not see a record not yet committed here.
void StoreEngineTest::searchInsideATransactionSeesItsWrites()
{
    testing::HeldReads held;
    LedgerCopy ledger;
    addLunches(ledger);
    store::Query &q = ledger.query;
    q.setReadsInBackground(true);
    // The transaction stays open to the end of the test, so the new record is never committed
    // while the search runs.
    store::Connection::Transaction transaction(ledger.connection);
    ledger.addRecord(QStringLiteral("2030-01-01"), QStringLiteral("支"), QStringLiteral("餐饮"),
                     QStringLiteral("9"), QStringLiteral("新的午饭"));
    // The search must run on this connection: 500 + 1 = 501 rows, and the first row is the new
    // 2030-01-01 record.
    q.openWith(store::sql::kSearchRemark, kLunch);
    QVERIFY(!q.isReading());
    QCOMPARE(q.recordCount(), 501);
    QCOMPARE(q.fieldText(QStringLiteral("备注")), QStringLiteral("新的午饭"));
}

void StoreEngineTest::nullFieldIsEmptyTextAndNullValue()
{
    LedgerCopy ledger;
    // QVariant() stores the remark as null.
    ledger.addRecord(QStringLiteral("2024-03-01"), QStringLiteral("支"), QStringLiteral("餐饮"),
                     QStringLiteral("5"), QVariant());
    store::Query &q = ledger.query;
    q.openWith(store::sql::kAllRecords);
    // A null field reads as empty text while its value stays null; 标记 is never given by addRecord,
    // so it is null too.
    QCOMPARE(q.fieldText(kRemark), QString());
    QVERIFY(q.fieldValue(kRemark).isNull());
    QVERIFY(q.fieldValue(QStringLiteral("标记")).isNull());
    // An amount of 5 is held as 5 × kScale units.
    QCOMPARE(q.fieldMoney(kAmount).units(), 5 * store::Money::kScale);
    QCOMPARE(q.fieldDate(QStringLiteral("日期")), QDate(2024, 3, 1));

    // A null amount or date makes fieldMoney and fieldDate throw rather than give zero or an
    // invalid date.
    q.openWith(QStringLiteral("select null as 金额, null as 日期"));
    QVERIFY(q.fieldValue(kAmount).isNull());
    QCOMPARE(q.fieldText(kAmount), QString());
    QVERIFY_THROWS_EXCEPTION(store::Error, q.fieldMoney(kAmount));
    QVERIFY_THROWS_EXCEPTION(store::Error, q.fieldDate(QStringLiteral("日期")));
}

void StoreEngineTest::missingFieldIsRefusedByName()
{
    LedgerCopy ledger;
    store::Query &q = ledger.query;
    // Any open result will do; the error text must name the column asked for.
    q.openWith(store::sql::kOpeningBalance);
    try {
        q.fieldText(QStringLiteral("没有这一列"));
        QFAIL("a field the result lacks was read");
    } catch (const store::Error &error) {
        QVERIFY2(error.text().contains(QStringLiteral("没有这一列")), qPrintable(error.text()));
    }
}

// The query page deletes while its list is still being read lazily; the row
// must leave the table for every reader at once and the totals must follow.
void StoreEngineTest::deleteCurrentRemovesTheRowAtOnce()
{
    LedgerCopy ledger;
    // 50 records on 2024-01-01 of 1.25 each, remarks 第1笔 to 第50笔, then one on 2024-01-02;
    // kAllRecords shows 地铁 first and then 第50笔.
    for (int day = 1; day <= 50; ++day)
        ledger.addRecord(QStringLiteral("2024-01-01"), QStringLiteral("支"), QStringLiteral("餐饮"),
                         QStringLiteral("1.25"), QStringLiteral("第%1笔").arg(day));
    ledger.addRecord(QStringLiteral("2024-01-02"), QStringLiteral("支"), QStringLiteral("交通"),
                     QStringLiteral("3"), QStringLiteral("地铁"));
    store::Query &q = ledger.query;
    q.openWith(store::sql::kAllRecords);
    QCOMPARE(q.recordCount(), 51);

    q.next();
    QCOMPARE(q.fieldText(kRemark), QStringLiteral("第50笔"));
    QSignalSpy removed(&q, &store::Query::rowRemoved);
    // rowRemoved carries the removed row, 1; the position stays at row 1, which now shows 第49笔.
    q.deleteCurrent();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.front().front().toInt(), 1);
    QCOMPARE(q.currentRow(), 1);
    QCOMPARE(q.fieldText(kRemark), QStringLiteral("第49笔"));
    q.first();
    QCOMPARE(q.fieldText(kRemark), QStringLiteral("地铁"));
    // Deleting row 0 (地铁) moves 第49笔 up to row 0.
    q.deleteCurrent();
    QCOMPARE(q.fieldText(kRemark), QStringLiteral("第49笔"));

    // Seen through another connection while this result is still open.
    const auto others = testing::rows(ledger.path(), QStringLiteral("select count(*), sum(金额) as 金额 from shouzhi"));
    QCOMPARE(others, (QList<QStringList>{{QStringLiteral("49"), QStringLiteral("61.25")}}));
    QCOMPARE(q.recordCount(), 49);
    // The day and month totals follow at once: only 2024-01-01 支 61.25 is left.
    QCOMPARE(ledger.rows(store::sql::kDayTotals),
             (QList<QStringList>{{QStringLiteral("2024-01-01"), QStringLiteral("支"), QStringLiteral("61.25")}}));
    QCOMPARE(ledger.rows(store::sql::kMonthTotals),
             (QList<QStringList>{{QStringLiteral("2024-01"), QStringLiteral("支"), QStringLiteral("61.25")}}));

    // Deleting every row leaves an empty result at its end.
    while (!q.eof())
        q.deleteCurrent();
    QCOMPARE(q.recordCount(), 0);
    QCOMPARE(ledger.recordCount(), 0);
    QVERIFY(ledger.rows(store::sql::kMonthTotals).isEmpty());
}

void StoreEngineTest::deleteGoesByTheRecordKey()
{
    LedgerCopy ledger;
    // Twins: only the key tells them apart.
    for (int twin = 0; twin < 2; ++twin)
        ledger.addRecord(QStringLiteral("2024-01-02"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("3"),
                         QStringLiteral("地铁"));
    store::Query &q = ledger.query;
    q.openWith(store::sql::kAllRecords);
    QCOMPARE(q.fieldText(QStringLiteral("编号")), QStringLiteral("2"));
    q.deleteCurrent();
    QCOMPARE(ledger.rows(QStringLiteral("select 编号 from shouzhi")), QList<QStringList>{{QStringLiteral("1")}});

    // A result without the key column cannot delete, nor can one past its end.
    q.openWith(store::sql::kDayTotals);
    QVERIFY_THROWS_EXCEPTION(store::Error, q.deleteCurrent());
    q.openWith(store::sql::kCategoryRecordsInPeriod,
               {{QStringLiteral("category"), QStringLiteral("交通")},
                {QStringLiteral("direction"), QStringLiteral("支")},
                {QStringLiteral("period"), QStringLiteral("2024-01")}});
    QVERIFY_THROWS_EXCEPTION(store::Error, q.deleteCurrent());
    q.openWith(store::sql::kAllRecords);
    q.next();
    QVERIFY(q.eof());
    QVERIFY_THROWS_EXCEPTION(store::Error, q.deleteCurrent());
    QCOMPARE(ledger.recordCount(), 1);
}

// The history import sets every column by position from text.
void StoreEngineTest::appendAndPostByPosition()
{
    LedgerCopy ledger;
    ledger.addRecord(QStringLiteral("2024-01-02"), QStringLiteral("支"), QStringLiteral("交通"), QStringLiteral("3"));
    store::Query &q = ledger.query;
    // Positions follow the columns 编号, 日期, 方向, 项目, 标记, 金额, 备注, 附注, in the order the check below
    // reads them.
    q.openWith(store::sql::kAllRecordsUnordered);
    // "77" is given for the key but 2 is stored; "2023/7/9" becomes 2023-07-09 and "1234.50"
    // becomes 12345000 integer units, shown as 1234.5.
    const QStringList texts = {QStringLiteral("77"), QStringLiteral("2023/7/9"), QStringLiteral("收"),
                               QStringLiteral("奖金"), QString(), QStringLiteral("1234.50"),
                               QStringLiteral("半年奖"), QString()};
    q.append();
    for (int position = 0; position < texts.size(); ++position)
        q.setFieldText(position, texts[position]);
    q.post();

    // The key is the engine's; date and amount are held converted.
    const auto stored = ledger.rows(QStringLiteral(
        "select 编号, 日期, 方向, 项目, 标记, 金额 * 1 as units, typeof(金额), 备注, 附注 from shouzhi "
        "where 方向 = '收'"));
    QCOMPARE(stored, (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("2023-07-09"), QStringLiteral("收"),
                                          QStringLiteral("奖金"), QString(), QStringLiteral("12345000"),
                                          QStringLiteral("integer"), QStringLiteral("半年奖"), QString()}}));
    // The posted row joins the open result in the result's own order (by date), and the totals count it.
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.text(0, 5), QStringLiteral("1234.5"));
    // Two year rows: 2023 收 and 2024 支.
    QCOMPARE(ledger.rows(store::sql::kYearTotals).size(), 2);
}

void StoreEngineTest::appendRefusesTextThatDoesNotConvert_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("date that is no date") << 1 << QStringLiteral("昨天");
    QTest::newRow("month 13") << 1 << QStringLiteral("2024-13-01");
    // Matches the date pattern, but February 2023 has no 30th day.
    QTest::newRow("30 February") << 1 << QStringLiteral("2023/2/30");
    QTest::newRow("amount with a comma") << 5 << QStringLiteral("12,5");
    QTest::newRow("amount in words") << 5 << QStringLiteral("十元");
}

void StoreEngineTest::appendRefusesTextThatDoesNotConvert()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    LedgerCopy ledger;
    store::Query &q = ledger.query;
    q.openWith(store::sql::kAllRecordsUnordered);
    q.append();
    // The date, direction and amount are filled first, so the only text that can be refused is the
    // one under test; the error must quote it.
    q.setFieldText(1, QStringLiteral("2024-01-01"));
    q.setFieldText(2, QStringLiteral("支"));
    q.setFieldText(5, QStringLiteral("1"));
    try {
        q.setFieldText(position, text);
        QFAIL("a text that does not convert was taken");
    } catch (const store::Error &error) {
        QVERIFY2(error.text().contains(text), qPrintable(error.text()));
    }
    // The refused row is dropped: posting it now stores nothing.
    QVERIFY_THROWS_EXCEPTION(store::Error, q.post());
    QCOMPARE(ledger.recordCount(), 0);
    QCOMPARE(q.recordCount(), 0);
}

void StoreEngineTest::refusedStatementCarriesTheEngineText_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("engineText");
    // opens chooses openWith for the selects and executeWith for the inserts.
    QTest::newRow("no such table") << QStringLiteral("select * from shouzhi2") << true
                                   << QStringLiteral("no such table: shouzhi2");
    QTest::newRow("syntax") << QStringLiteral("selec * from shouzhi") << true << QStringLiteral("syntax error");
    // 支/餐饮 is already among the categories.
    QTest::newRow("duplicate category") << QStringLiteral("insert into fenlei(方向,分类) values('支','餐饮')") << false
                                        << QStringLiteral("UNIQUE constraint failed");
    // money('x') is called inside the statement, and the error it raises must come through with
    // its own text.
    QTest::newRow("amount no number") << QStringLiteral("insert into shouzhi(编号,日期,金额) values(1,'2024-01-01',money('x'))")
                                      << false << QStringLiteral("“x”不是有效的金额");
}

void StoreEngineTest::refusedStatementCarriesTheEngineText()
{
    QFETCH(QString, statement);
    QFETCH(bool, opens);
    QFETCH(QString, engineText);
    LedgerCopy ledger;
    store::Query &q = ledger.query;
    try {
        if (opens)
            q.openWith(statement);
        else
            q.executeWith(statement);
        QFAIL("the engine took the statement");
    } catch (const store::Error &error) {
        QVERIFY2(error.text().contains(engineText), qPrintable(error.text()));
    }
    QVERIFY(!q.isOpen());
    QCOMPARE(ledger.recordCount(), 0);
    // Still 17 categories: 6 of 收 and 11 of 支, so the failed insert added none.
    QCOMPARE(ledger.rows(store::sql::kAllCategories).size(), 17);
}

// Texts as the entry page passes them; a refused one stores nothing.
void StoreEngineTest::moneyTexts_data()
{
    QTest::addColumn<QString>("text");
    // Units are ten-thousandths: 12.5 → 125000, 0.0001 → 1.
    QTest::addColumn<QString>("units"); // empty when refused
    QTest::newRow("12.5") << QStringLiteral("12.5") << QStringLiteral("125000");
    QTest::newRow(".5") << QStringLiteral(".5") << QStringLiteral("5000");
    QTest::newRow("5.") << QStringLiteral("5.") << QStringLiteral("50000");
    QTest::newRow("-3") << QStringLiteral("-3") << QStringLiteral("-30000");
    QTest::newRow("four decimals") << QStringLiteral("0.0001") << QStringLiteral("1");
    // 12.34567 × 10000 = 123456.7 → 123457; -0.00005 × 10000 = -0.5 → -1.
    QTest::newRow("12.34567 rounds") << QStringLiteral("12.34567") << QStringLiteral("123457");
    QTest::newRow("half rounds away from zero") << QStringLiteral("-0.00005") << QStringLiteral("-1");
    // 9223372036854775807 is the largest qint64; one unit more overflows, as does
    // 922337203685477.58075, which rounds up past it. 999999999999999 × 10000 is also too large.
    QTest::newRow("15 digits that fit") << QStringLiteral("922337203685477.5807")
                                        << QStringLiteral("9223372036854775807");
    QTest::newRow("1.2.3") << QStringLiteral("1.2.3") << QString();
    QTest::newRow(".") << QStringLiteral(".") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("-") << QStringLiteral("-") << QString();
    QTest::newRow("1e3") << QStringLiteral("1e3") << QString();
    QTest::newRow("blank inside") << QStringLiteral("1 000") << QString();
    QTest::newRow("plus sign") << QStringLiteral("+3") << QString();
    QTest::newRow("full-width digits") << QStringLiteral("１２") << QString();
    QTest::newRow("15 digits that overflow") << QStringLiteral("999999999999999") << QString();
    QTest::newRow("one unit too many") << QStringLiteral("922337203685477.5808") << QString();
    QTest::newRow("rounding overflows") << QStringLiteral("922337203685477.58075") << QString();
}

void StoreEngineTest::moneyTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, units);
    LedgerCopy ledger;
    // Multiplying by 1 and typeof show the stored integer and its type.
    const QString raw = QStringLiteral("select 金额 * 1 as units, typeof(金额) from shouzhi");
    if (units.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(store::Error, ledger.addRecord(QStringLiteral("2024-01-01"), QStringLiteral("支"),
                                                                QStringLiteral("餐饮"), text));
        QCOMPARE(ledger.recordCount(), 0);
        // A refused amount leaves no day total either.
        QVERIFY(ledger.rows(store::sql::kDayTotals).isEmpty());
    } else {
        ledger.addRecord(QStringLiteral("2024-01-01"), QStringLiteral("支"), QStringLiteral("餐饮"), text);
        QCOMPARE(ledger.rows(raw), (QList<QStringList>{{units, QStringLiteral("integer")}}));
    }
}

void StoreEngineTest::sumsAreExact()
{
    LedgerCopy ledger;
    // 0.1 + 0.2 must total exactly 0.3, which binary floating point does not give.
    ledger.addRecord(QStringLiteral("2024-01-01"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("0.1"));
    ledger.addRecord(QStringLiteral("2024-01-01"), QStringLiteral("支"), QStringLiteral("餐饮"), QStringLiteral("0.2"));
    // :b is a start date before every record.
    const QVariantMap since = {{QStringLiteral("b"), QStringLiteral("2023-12-31")}};
    store::Query &q = ledger.query;
    q.openWith(store::sql::kExpenseSince, since);
    QCOMPARE(q.fieldText(QStringLiteral("支")), QStringLiteral("0.3"));
    QCOMPARE(q.fieldMoney(QStringLiteral("支")), store::Money::parse(u"0.3"));

    // Ten thousand cents and a few large amounts, through every total.
    {
        // The 10002 inserts run in one transaction.
        store::Connection::Transaction transaction(ledger.connection);
        for (int i = 0; i < 10000; ++i)
            ledger.addRecord(QStringLiteral("2024-02-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                             QStringLiteral("收"), QStringLiteral("工资"), QStringLiteral("0.01"));
        ledger.addRecord(QStringLiteral("2024-03-01"), QStringLiteral("收"), QStringLiteral("奖金"),
                         QStringLiteral("123456789012.3456"));
        ledger.addRecord(QStringLiteral("2024-03-02"), QStringLiteral("收"), QStringLiteral("奖金"),
                         QStringLiteral("0.0001"));
        transaction.commit();
    }
    q.openWith(store::sql::kIncomeSince, since);
    // 10000 × 0.01 = 100, plus 123456789012.3456 and 0.0001, gives 123456789112.3457.
    QCOMPARE(q.fieldText(QStringLiteral("收")), QStringLiteral("123456789112.3457"));
    QCOMPARE(sorted(ledger.rows(store::sql::kYearTotals)),
             (QList<QStringList>{{QStringLiteral("2024"), QStringLiteral("支"), QStringLiteral("0.3")},
                                 {QStringLiteral("2024"), QStringLiteral("收"), QStringLiteral("123456789112.3457")}}));
    const auto months = ledger.rows(store::sql::kMonthTotals);
    // The February total of 10000 cents is shown as 100, with no decimals.
    QVERIFY(months.contains(QStringList{QStringLiteral("2024-02"), QStringLiteral("收"), QStringLiteral("100")}));
    QVERIFY(months.contains(QStringList{QStringLiteral("2024-01"), QStringLiteral("支"), QStringLiteral("0.3")}));
}

void StoreEngineTest::moneyIsShownWithoutTrailingZeros_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << QStringLiteral("2000.00") << QStringLiteral("2000");
    QTest::newRow("one decimal") << QStringLiteral("12.50") << QStringLiteral("12.5");
    QTest::newRow("negative") << QStringLiteral("-3.250") << QStringLiteral("-3.25");
    QTest::newRow("below one") << QStringLiteral(".05") << QStringLiteral("0.05");
    // -0.0 shows as 0, without a sign.
    QTest::newRow("zero") << QStringLiteral("-0.0") << QStringLiteral("0");
    QTest::newRow("ten-thousandth") << QStringLiteral("7.0001") << QStringLiteral("7.0001");
}

void StoreEngineTest::moneyIsShownWithoutTrailingZeros()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    LedgerCopy ledger;
    ledger.addRecord(QStringLiteral("2024-01-01"), QStringLiteral("支"), QStringLiteral("餐饮"), typed);
    store::Query &q = ledger.query;
    q.openWith(store::sql::kAllRecords);
    QCOMPARE(q.fieldText(kAmount), shown);
    // The Money held in the field gives the same text through toString.
    QCOMPARE(q.fieldValue(kAmount).value<store::Money>().toString(), shown);
    q.openWith(store::sql::kDayTotals);
    // The day total column is formatted the same way.
    QCOMPARE(q.fieldText(QStringLiteral("收支金额")), shown);
}

void StoreEngineTest::awkwardTextsComeBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("single quote") << QStringLiteral("it's");
    QTest::newRow("double quote") << QStringLiteral("说\"好\"的");
    QTest::newRow("statement breaker") << QStringLiteral("'); delete from shouzhi; --");
    QTest::newRow("semicolon and comment") << QStringLiteral("a;b -- c /* d */");
    QTest::newRow("control characters") << QStringLiteral("tab\there\r\nline\x01\x1f end");
    QTest::newRow("nul inside") << QString::fromUtf16(u"a\u0000b", 3);
    QTest::newRow("blanks around") << QStringLiteral("  padded  ");
    QTest::newRow("emoji and CJK") << QStringLiteral("午饭🍜 𠀀");
}

void StoreEngineTest::awkwardTextsComeBackExactly()
{
    QFETCH(QString, text);
    LedgerCopy ledger;
    // The text goes into both 项目 and 备注.
    ledger.addRecord(QStringLiteral("2024-01-01"), QStringLiteral("支"), text, QStringLiteral("1"), text);
    // The text becomes a category of 支, which the test expects to be the last of the 12 listed.
    ledger.query.executeWith(store::sql::kAddCategory,
                             {{QStringLiteral("direction"), QStringLiteral("支")}, {QStringLiteral("category"), text}});
    store::Query &q = ledger.query;
    q.openWith(store::sql::kAllRecords);
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldText(kRemark), text);
    QCOMPARE(q.fieldValue(QStringLiteral("项目")).toString(), text);
    q.openWith(store::sql::kCategoriesOfDirection, {{QStringLiteral("direction"), QStringLiteral("支")}});
    QCOMPARE(q.recordCount(), 12);
    QCOMPARE(q.text(11, q.fieldIndex(QStringLiteral("分类"))), text);
    // Found again by a search for it (the engine's "like" stops at a NUL).
    if (text.contains(QChar(0)))
        return;
    // The search must find exactly the one record.
    q.openWith(store::sql::kSearchRemark, {{QStringLiteral("keyword"), text}});
    QCOMPARE(q.recordCount(), 1);
}

QTEST_GUILESS_MAIN(StoreEngineTest)
#include "store_engine_test.moc"
