// Every statement of the inventory on a small ledger: its columns, rows and
// order; and the day and month totals kept beside the records stay exact.
#include "dates.h"
#include "harness.h"
#include "money.h"
#include "store_fixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using storetest::LedgerCopy;
using Rows = QList<QStringList>;

namespace {

// Every column name and most values here are Chinese text, so each literal goes through UTF-8 to
// reach QString intact.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Takes the rows by value and returns a sorted copy, compared row by row as string lists. Tests
// use it where the engine may order rows within a period as it likes.
Rows sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Collects field index of every row in order; each row must have that many fields.
QStringList column(const Rows &rows, int index)
{
    QStringList values;
    for (const QStringList &row : rows)
        values << row.at(index);
    return values;
}

// Reverse iterators turn std::is_sorted into a non-increasing check, so equal neighbours pass. A
// period with both directions repeats its label, as in {"2024-01", "2024-01", "2023-12"}.
bool descending(const QStringList &values)
{
    return std::is_sorted(values.rbegin(), values.rend());
}

// Headers, in order, of every statement that returns whole records; their fifth field is the mark
// and the last is empty in every record added here.
const QStringList kRecordColumns = {s("编号"), s("日期"), s("方向"), s("项目"), s("标记"), s("金额"), s("备注"), s("附注")};

// Nine records over three months; a remark holds a quote, a per-cent sign
// and an underscore, one remark is missing.
void addSampleRecords(LedgerCopy &ledger)
{
    // The tests below expect keys 1 to 9 in this insertion order. For example, January 2024
    // expense is 10.5 + 3 + 1.5 = 15 and February is 20 + 30 + 7 = 57.
    ledger.addRecord(s("2023-12-31"), s("支"), s("购物"), s("100"), s("超市"));
    ledger.addRecord(s("2023-12-31"), s("收"), s("奖金"), s("200"), s("年终奖"));
    ledger.addRecord(s("2024-01-05"), s("支"), s("餐饮"), s("10.5"), s("午饭"));
    ledger.addRecord(s("2024-01-05"), s("收"), s("工资"), s("5000"), s("一月工资"));
    ledger.addRecord(s("2024-01-20"), s("支"), s("交通"), s("3"), s("地铁"));
    ledger.addRecord(s("2024-01-20"), s("支"), s("餐饮"), s("1.5"), s("it's 100% 好吃"));
    ledger.addRecord(s("2024-02-01"), s("支"), s("餐饮"), s("20"), s("a_b"));
    ledger.addRecord(s("2024-02-01"), s("支"), s("交通"), s("30"), s("axb"));
    // A null remark, which the remark search and the "<>" statement further down must not match.
    ledger.addRecord(s("2024-02-02"), s("支"), s("餐饮"), s("7"), QVariant());
}

// Parameters of the category breakdown: a direction, a period label of year, month or day length,
// and that period's total as text, against which the shares are computed.
QVariantMap breakdown(const QString &direction, const QString &period, const QString &total)
{
    return {{s("direction"), direction}, {s("period"), period}, {s("total"), total}};
}

} // namespace

// Each slot is one test on a fresh copy of the ledger; a slot ending in _data supplies the rows
// that the slot of the same name runs once each.
class StoreStatementsTest : public QObject {
    Q_OBJECT

private slots:
    void allRecordsNewestFirst();
    void periodTotals_data();
    void periodTotals();
    void categoryBreakdown_data();
    void categoryBreakdown();
    void categoryBreakdownOfAnEmptyLine();
    void balanceSumsCountRecordsAfterTheStartDate();
    void searchRemark_data();
    void searchRemark();
    void categoryRecordsInPeriod_data();
    void categoryRecordsInPeriod();
    void insertRecordRefusesABadDate();
    void deleteAllRecords();
    void openingBalanceUpdateChangesEveryRow();
    void passwordUpdateChangesEveryRow();
    void categories();
    void notice();
    void totalsFollowEveryChange();
    void countOfAResult_data();
    void countOfAResult();
};

// Both record statements must give the same headers; only the ordered one is checked for order.
void StoreStatementsTest::allRecordsNewestFirst()
{
    LedgerCopy ledger;
    addSampleRecords(ledger);
    QCOMPARE(ledger.columns(store::sql::kAllRecords), kRecordColumns);
    QCOMPARE(ledger.columns(store::sql::kAllRecordsUnordered), kRecordColumns);
    const Rows rows = ledger.rows(store::sql::kAllRecords);
    // Newest date first; within a date the newest entry first.
    QCOMPARE(column(rows, 0), (QStringList{s("9"), s("8"), s("7"), s("6"), s("5"), s("4"), s("3"), s("2"), s("1")}));
    // The fourth row is key 6, since the keys run 9, 8, 7, 6. Its quote and per-cent sign come
    // back unchanged, and the unset mark and last field read as empty text.
    QCOMPARE(rows.at(3), (QStringList{s("6"), s("2024-01-20"), s("支"), s("餐饮"), QString(), s("1.5"),
                                      s("it's 100% 好吃"), QString()}));
    // The unordered statement is held only to its row count.
    QCOMPARE(ledger.rows(store::sql::kAllRecordsUnordered).size(), 9);
}

void StoreStatementsTest::periodTotals_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<Rows>("expected");
    // Each day sums its own rows: 2024-02-01 expense is 20 + 30 = 50, and 2024-01-20 is 3 + 1.5 =
    // 4.5.
    QTest::newRow("day") << store::sql::kDayTotals
                         << Rows{{s("2024-02-02"), s("支"), s("7")},     {s("2024-02-01"), s("支"), s("50")},
                                 {s("2024-01-20"), s("支"), s("4.5")},   {s("2024-01-05"), s("支"), s("10.5")},
                                 {s("2024-01-05"), s("收"), s("5000")},  {s("2023-12-31"), s("支"), s("100")},
                                 {s("2023-12-31"), s("收"), s("200")}};
    // Months sum their days: 2024-02 expense is 7 + 50 = 57, and 2024-01 is 10.5 + 4.5 = 15.
    QTest::newRow("month") << store::sql::kMonthTotals
                           << Rows{{s("2024-02"), s("支"), s("57")},   {s("2024-01"), s("支"), s("15")},
                                   {s("2024-01"), s("收"), s("5000")}, {s("2023-12"), s("支"), s("100")},
                                   {s("2023-12"), s("收"), s("200")}};
    // The 2024 expense is 15 + 57 = 72; income stays per year, 5000 and 200.
    QTest::newRow("year") << store::sql::kYearTotals
                          << Rows{{s("2024"), s("支"), s("72")},
                                  {s("2024"), s("收"), s("5000")},
                                  {s("2023"), s("支"), s("100")},
                                  {s("2023"), s("收"), s("200")}};
}

void StoreStatementsTest::periodTotals()
{
    QFETCH(QString, statement);
    QFETCH(Rows, expected);
    LedgerCopy ledger;
    addSampleRecords(ledger);
    QCOMPARE(ledger.columns(statement), (QStringList{s("时间"), s("方向"), s("收支金额")}));
    const Rows rows = ledger.rows(statement);
    // Newest period first; the order of the two directions of a period is the engine's.
    QVERIFY(descending(column(rows, 0)));
    // Sorting both sides ignores the order inside a period, which the descending check above
    // leaves open.
    QCOMPARE(sorted(rows), sorted(expected));
}

void StoreStatementsTest::categoryBreakdown_data()
{
    QTest::addColumn<QVariantMap>("line");
    QTest::addColumn<Rows>("expected");
    // Shares are percentages of the given total, in a column apart from the "%" sign: 3 / 15 gives
    // 20, and (10.5 + 1.5) / 15 gives 80. Rows come smallest amount first.
    QTest::newRow("month") << breakdown(s("支"), s("2024-01"), s("15"))
                           << Rows{{s("交通"), s("3"), s("20"), s("%")}, {s("餐饮"), s("12"), s("80"), s("%")}};
    // 33 / 72 is 45.8, shown as 46, and 39 / 72 is 54.2, shown as 54, so the shares are rounded to
    // whole numbers.
    QTest::newRow("year, shares rounded") << breakdown(s("支"), s("2024"), s("72"))
                                          << Rows{{s("交通"), s("33"), s("46"), s("%")},
                                                  {s("餐饮"), s("39"), s("54"), s("%")}};
    QTest::newRow("day, smallest share first") << breakdown(s("支"), s("2024-02-01"), s("50"))
                                               << Rows{{s("餐饮"), s("20"), s("40"), s("%")},
                                                       {s("交通"), s("30"), s("60"), s("%")}};
    QTest::newRow("income") << breakdown(s("收"), s("2023-12"), s("200"))
                            << Rows{{s("奖金"), s("200"), s("100"), s("%")}};
    // A decimal total still yields whole shares: 1.5 / 4.5 gives 33 and 3 / 4.5 gives 67.
    QTest::newRow("total with decimals") << breakdown(s("支"), s("2024-01-20"), s("4.5"))
                                         << Rows{{s("餐饮"), s("1.5"), s("33"), s("%")},
                                                 {s("交通"), s("3"), s("67"), s("%")}};
}

void StoreStatementsTest::categoryBreakdown()
{
    QFETCH(QVariantMap, line);
    QFETCH(Rows, expected);
    LedgerCopy ledger;
    addSampleRecords(ledger);
    QCOMPARE(ledger.columns(store::sql::kCategoryBreakdown, line),
             (QStringList{s("项目"), s("总金额"), s("所占百分"), s("比")}));
    // Compared in order, so the smallest-first order is part of the result.
    QCOMPARE(ledger.rows(store::sql::kCategoryBreakdown, line), expected);
}

// The statistics page on an empty ledger builds the breakdown from empty labels.
void StoreStatementsTest::categoryBreakdownOfAnEmptyLine()
{
    LedgerCopy ledger;
    // Empty labels yield no rows, both before and after records exist.
    QVERIFY(ledger.rows(store::sql::kCategoryBreakdown, breakdown(QString(), QString(), QString())).isEmpty());
    addSampleRecords(ledger);
    QVERIFY(ledger.rows(store::sql::kCategoryBreakdown, breakdown(QString(), QString(), QString())).isEmpty());
}

// The start date travels in the short date format; its own day does not count.
void StoreStatementsTest::balanceSumsCountRecordsAfterTheStartDate()
{
    LedgerCopy ledger;
    addSampleRecords(ledger);
    store::Query &q = ledger.query;
    const auto since = [](int year, int month, int day) {
        // The statements take the start date under the key "b" in the short date format, not as
        // ISO text.
        return QVariantMap{{s("b"), store::toShortDate(QDate(year, month, day))}};
    };
    q.openWith(store::sql::kExpenseSince, since(2024, 1, 5));
    QCOMPARE(q.fieldCount(), 1);
    // Expense after 2024-01-05 is 3 + 1.5 + 20 + 30 + 7 = 61.5; the 10.5 paid on the 5th is left
    // out.
    QCOMPARE(q.fieldText(s("支")), s("61.5"));
    q.openWith(store::sql::kIncomeSince, since(2024, 1, 5));
    // No income falls after 2024-01-05. The sum over no rows is null and reads as empty text, not
    // as zero.
    QCOMPARE(q.fieldText(s("收")), QString());
    QVERIFY(q.fieldValue(s("收")).isNull());

    q.openWith(store::sql::kExpenseSince, since(2023, 12, 30));
    // From 2023-12-30 every expense counts: 100 + 15 + 57 = 172.
    QCOMPARE(q.fieldText(s("支")), s("172"));
    q.openWith(store::sql::kIncomeSince, since(2023, 12, 30));
    QCOMPARE(q.fieldText(s("收")), s("5200"));
    q.openWith(store::sql::kIncomeSince, since(2023, 12, 31));
    // Moving the start to 2023-12-31 drops the 200 paid that day, leaving 5000.
    QCOMPARE(q.fieldText(s("收")), s("5000"));
}

void StoreStatementsTest::searchRemark_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("keys"); // newest first
    QTest::newRow("plain") << s("超市") << QStringList{s("1")};
    // The keyword is bound as a value, so a quote finds the remark that contains one.
    QTest::newRow("single quote") << s("'") << QStringList{s("6")};
    QTest::newRow("per cent sign of its own") << s("0%") << QStringList{s("6")};
    // "_" matches any one character, so "a_b" also finds "axb".
    QTest::newRow("underscore keeps its meaning") << s("a_b") << QStringList{s("8"), s("7")};
    // "%" alone matches all eight remarks that are present; key 9 has no remark and never appears.
    QTest::newRow("per cent alone matches every remark")
        << s("%") << QStringList{s("8"), s("7"), s("6"), s("5"), s("4"), s("3"), s("2"), s("1")};
    // An empty keyword also gives those eight, which shows that a missing remark does not match.
    QTest::newRow("empty keyword skips missing remarks")
        << QString() << QStringList{s("8"), s("7"), s("6"), s("5"), s("4"), s("3"), s("2"), s("1")};
    QTest::newRow("no match") << s("晚饭") << QStringList();
}

void StoreStatementsTest::searchRemark()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, keys);
    LedgerCopy ledger;
    addSampleRecords(ledger);
    const QVariantMap params = {{s("keyword"), keyword}};
    QCOMPARE(ledger.columns(store::sql::kSearchRemark, params), kRecordColumns);
    QCOMPARE(column(ledger.rows(store::sql::kSearchRemark, params), 0), keys);
}

void StoreStatementsTest::categoryRecordsInPeriod_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QStringList>("dates"); // newest first
    // January 2024 meal expenses are keys 3 (the 5th) and 6 (the 20th), newest first.
    QTest::newRow("month") << s("餐饮") << s("支") << s("2024-01") << QStringList{s("2024-01-20"), s("2024-01-05")};
    QTest::newRow("year") << s("餐饮") << s("支") << s("2024")
                          << QStringList{s("2024-02-02"), s("2024-02-01"), s("2024-01-20"), s("2024-01-05")};
    // A period of day length matches that one date only.
    QTest::newRow("day") << s("交通") << s("支") << s("2024-02-01") << QStringList{s("2024-02-01")};
    QTest::newRow("other year") << s("餐饮") << s("支") << s("2023") << QStringList();
    // A period or category with a trailing blank matches nothing, so the statement does not trim
    // its parameters.
    QTest::newRow("period with a blank, not trimmed") << s("餐饮") << s("支") << s("2024-01 ") << QStringList();
    QTest::newRow("the other direction") << s("餐饮") << s("收") << s("2024") << QStringList();
    QTest::newRow("category with a blank") << s("餐饮 ") << s("支") << s("2024") << QStringList();
}

void StoreStatementsTest::categoryRecordsInPeriod()
{
    QFETCH(QString, category);
    QFETCH(QString, direction);
    QFETCH(QString, period);
    QFETCH(QStringList, dates);
    LedgerCopy ledger;
    addSampleRecords(ledger);
    const QVariantMap params = {{s("category"), category}, {s("direction"), direction}, {s("period"), period}};
    QCOMPARE(ledger.columns(store::sql::kCategoryRecordsInPeriod, params),
             (QStringList{s("日期"), s("方向"), s("项目"), s("金额"), s("备注")}));
    const Rows rows = ledger.rows(store::sql::kCategoryRecordsInPeriod, params);
    QCOMPARE(column(rows, 0), dates);
    // Every row returned must echo the requested direction and category.
    for (const QStringList &row : rows) {
        QCOMPARE(row.at(1), direction);
        QCOMPARE(row.at(2), category);
    }
}

void StoreStatementsTest::insertRecordRefusesABadDate()
{
    LedgerCopy ledger;
    // 2024 is a leap year, so February 29 is accepted.
    ledger.addRecord(s("2024-02-29"), s("支"), s("餐饮"), s("1"));
    // A day that does not exist, a malformed date, a null date and text that is no date must each
    // throw store::Error.
    for (const QString &date : {s("2023-02-29"), s("2024-1-5x"), QString(), s("明天")})
        QVERIFY_THROWS_EXCEPTION(store::Error, ledger.addRecord(date, s("支"), s("餐饮"), s("1")));
    // Only the leap-day record is stored.
    QCOMPARE(column(ledger.rows(store::sql::kAllRecords), 1), QStringList{s("2024-02-29")});
    // The refused inserts also left no day total behind.
    QCOMPARE(ledger.rows(store::sql::kDayTotals).size(), 1);
}

void StoreStatementsTest::deleteAllRecords()
{
    LedgerCopy ledger;
    addSampleRecords(ledger);
    // Removing the records must also empty every period total kept beside them.
    ledger.query.executeWith(store::sql::kDeleteAllRecords);
    QCOMPARE(ledger.recordCount(), 0);
    for (const QString &totals : {store::sql::kDayTotals, store::sql::kMonthTotals, store::sql::kYearTotals})
        QVERIFY(ledger.rows(totals).isEmpty());
    // Categories are untouched: the 17 the ledger starts with remain.
    QCOMPARE(ledger.rows(store::sql::kAllCategories).size(), 17);
}

void StoreStatementsTest::openingBalanceUpdateChangesEveryRow()
{
    LedgerCopy ledger;
    // This adds a second row. The update below has to change both, which the two equal rows
    // compared after it prove.
    ledger.query.executeWith(store::sql::kInsertOpeningBalance,
                             {{s("date"), s("2020-01-01")}, {s("amount"), s("1")}, {s("remark"), s("第二行")}});
    QCOMPARE(ledger.columns(store::sql::kOpeningBalance), (QStringList{s("日期"), s("初始金额"), s("备注信息")}));
    const QString remark = s("工资卡\r\n和现金");
    ledger.query.executeWith(store::sql::kUpdateOpeningBalance, {{s("date"), store::toShortDate(QDate(2024, 3, 1))},
                                                                 {s("amount"), s("1000.50")},
                                                                 {s("remark"), remark}});
    // The amount comes back as "1000.5", without the trailing zero, and the CR LF inside the
    // remark is kept.
    const QStringList row = {s("2024-03-01"), s("1000.5"), remark};
    QCOMPARE(ledger.rows(store::sql::kOpeningBalance), (Rows{row, row}));

    store::Query &q = ledger.query;
    q.openWith(store::sql::kOpeningBalance);
    // The field reads back as the same calendar date, though the update took it in the short
    // format.
    QCOMPARE(q.fieldDate(s("日期")), QDate(2024, 3, 1));
    QCOMPARE(q.fieldMoney(s("初始金额")).toString(), s("1000.5"));

    // A refused amount or date changes nothing.
    QVERIFY_THROWS_EXCEPTION(store::Error,
                             q.executeWith(store::sql::kUpdateOpeningBalance,
                                           {{s("date"), store::toShortDate(QDate(2024, 4, 1))},
                                            {s("amount"), s("1,000")},
                                            {s("remark"), s("x")}}));
    // February 30 is refused like the "1,000" amount above; both rows still hold the earlier
    // values.
    QVERIFY_THROWS_EXCEPTION(store::Error, q.executeWith(store::sql::kUpdateOpeningBalance,
                                                         {{s("date"), s("2024-02-30")},
                                                          {s("amount"), s("1")},
                                                          {s("remark"), s("x")}}));
    QCOMPARE(ledger.rows(store::sql::kOpeningBalance), (Rows{row, row}));
}

void StoreStatementsTest::passwordUpdateChangesEveryRow()
{
    LedgerCopy ledger;
    // As with the opening balance, the password update must reach the row the ledger starts with
    // and this added one.
    ledger.query.executeWith(store::sql::kInsertPassword, {{s("pwd"), s("second row")}});
    QCOMPARE(ledger.columns(store::sql::kPasswords), QStringList{s("pwd")});
    ledger.query.executeWith(store::sql::kUpdatePassword, {{s("pwd"), s("it's; new")}});
    // The quote and semicolon are stored literally, as bound values.
    QCOMPARE(ledger.rows(store::sql::kPasswords), (Rows{{s("it's; new")}, {s("it's; new")}}));
}

void StoreStatementsTest::categories()
{
    LedgerCopy ledger;
    store::Query &q = ledger.query;
    const QVariantMap expense = {{s("direction"), s("支")}};
    const QVariantMap pets = {{s("direction"), s("支")}, {s("category"), s("宠物")}};
    QCOMPARE(ledger.columns(store::sql::kCategoriesBySortNumber, expense), (QStringList{s("方向"), s("分类"), s("序号")}));

    q.executeWith(store::sql::kAddCategory, pets);
    // Adding the same category twice in one direction throws store::Error.
    QVERIFY_THROWS_EXCEPTION(store::Error, q.executeWith(store::sql::kAddCategory, pets));
    // A new category has a sort number that reads as text, and sorts last.
    Rows bySortNumber = ledger.rows(store::sql::kCategoriesBySortNumber, expense);
    // The 11 expense categories of a fresh ledger plus the new one.
    QCOMPARE(bySortNumber.size(), 12);
    QCOMPARE(bySortNumber.last().at(1), s("宠物"));
    QVERIFY(!bySortNumber.last().at(2).isEmpty());
    QCOMPARE(ledger.rows(store::sql::kCategoriesOfDirection, expense).last().at(1), s("宠物"));

    // The order update: two lines, the number as text.
    q.executeWith(store::sql::kUpdateSortNumber,
                  {{s("number"), s("12")}, {s("direction"), s("支")}, {s("category"), s("宠物")}});
    // The statement is held as a list of lines, and the query keeps its text joined with newlines.
    QCOMPARE(q.sql(), store::sql::kUpdateSortNumber.join(u'\n'));
    bySortNumber = ledger.rows(store::sql::kCategoriesBySortNumber, expense);
    // After it gets number 12, the new category moves up to sit right after 餐饮 at 10 and before
    // 交通.
    QCOMPARE(bySortNumber.at(0), (QStringList{s("支"), s("餐饮"), s("10")}));
    QCOMPARE(bySortNumber.at(1), (QStringList{s("支"), s("宠物"), s("12")}));
    QCOMPARE(bySortNumber.at(2).at(1), s("交通"));
    // A sort number that is no number is refused and nothing changes.
    QVERIFY_THROWS_EXCEPTION(store::Error, q.executeWith(store::sql::kUpdateSortNumber,
                                                         {{s("number"), s("1a")}, {s("direction"), s("支")},
                                                          {s("category"), s("宠物")}}));
    // The refused "1a" left the earlier number 12 in place.
    QCOMPARE(ledger.rows(store::sql::kCategoriesBySortNumber, expense).at(1).at(2), s("12"));

    const Rows all = ledger.rows(store::sql::kAllCategoriesOrdered);
    // 17 starting categories plus the new one, in both the ordered and the plain list.
    QCOMPARE(all.size(), 18);
    QCOMPARE(ledger.rows(store::sql::kAllCategories).size(), 18);
    // One direction's rows together, each in ascending sort number.
    int directionChanges = 0;
    // Exactly one change of direction means each direction's rows are contiguous. Within a
    // direction, the numbers, read as integers, must never decrease.
    for (int row = 1; row < all.size(); ++row) {
        if (all[row][0] != all[row - 1][0])
            ++directionChanges;
        else
            QVERIFY(all[row][2].toInt() >= all[row - 1][2].toInt());
    }
    QCOMPARE(directionChanges, 1);

    q.executeWith(store::sql::kDeleteCategory, pets);
    QCOMPARE(ledger.rows(store::sql::kCategoriesOfDirection, expense).size(), 11);
    // Deleting a missing category throws nothing and leaves the count at 17.
    q.executeWith(store::sql::kDeleteCategory, pets); // deleting what is gone changes nothing
    QCOMPARE(ledger.rows(store::sql::kAllCategories).size(), 17);
}

void StoreStatementsTest::notice()
{
    LedgerCopy ledger;
    // The notice number travels as text.
    const Rows rows = ledger.rows(store::sql::kNotice, {{s("number"), s("3")}});
    QCOMPARE(rows.size(), 1);
    // The first column gives back the requested number, 3.
    QCOMPARE(rows.front().at(0), s("3"));
    QCOMPARE(ledger.columns(store::sql::kNotice, {{s("number"), s("3")}}), (QStringList{s("序号"), s("名称"), s("网址")}));
    // Number 14 has no notice, so the result is empty.
    QVERIFY(ledger.rows(store::sql::kNotice, {{s("number"), s("14")}}).isEmpty());
}

// Day, month and year totals and the balance sums, against plain sums over
// the records, after a run of inserts, deletes (one by one and all at once),
// imported rows and changes.
void StoreStatementsTest::totalsFollowEveryChange()
{
    LedgerCopy ledger;
    store::Query &q = ledger.query;
    // A fixed seed makes every run produce the same sequence of changes.
    QRandomGenerator random(2024);
    // The empty direction is reached only by bounded(3); the plain inserts use bounded(2) and so
    // stay on 支 or 收.
    const QStringList directions = {s("支"), s("收"), QString()};
    const auto someDate = [&] {
        const QDate date = QDate(2023, 11, 25).addDays(random.bounded(70));
        // Dates fall within 70 days of 2023-11-25. About one in eight carries a time of day, which
        // the day oracle groups as text of its own.
        return random.bounded(8) == 0 ? date.toString(s("yyyy-MM-dd 12:30:00")) : date.toString(Qt::ISODate);
    };
    // An imported record may hold no amount (empty text).
    const auto someAmount = [&](bool mayBeMissing) {
        if (mayBeMissing && random.bounded(15) == 0)
            return QString();
        // bounded(-500, 100000) yields -500 to 99999, so amounts run from -5.00 to 999.99 with two
        // decimals, negatives included.
        return QString::number(random.bounded(-500, 100000) / 100.0, 'f', 2);
    };
    const auto check = [&](const char *when) {
        const bool failedBefore = QTest::currentTestFailed();
        // The oracle sums the record table directly, grouped by the period text: the whole date,
        // its first 7 characters, or its first 4.
        const QString oracle = s("select %1 as 时间, 方向, sum(金额) as 收支金额 from shouzhi group by %1, 方向");
        QCOMPARE(sorted(ledger.rows(store::sql::kDayTotals)), sorted(ledger.rows(oracle.arg(s("日期")))));
        QCOMPARE(sorted(ledger.rows(store::sql::kMonthTotals)), sorted(ledger.rows(oracle.arg(s("substr(日期,1,7)")))));
        QCOMPARE(sorted(ledger.rows(store::sql::kYearTotals)), sorted(ledger.rows(oracle.arg(s("substr(日期,1,4)")))));
        const QVariantMap since = {{s("b"), store::toShortDate(QDate(2023, 12, 31))}};
        // The balance statements take the short date format, while the plain queries compare the
        // ISO text with ">".
        const QVariantMap sinceIso = {{s("b"), s("2023-12-31")}};
        QCOMPARE(ledger.rows(store::sql::kExpenseSince, since),
                 ledger.rows(s("select sum(金额) as 支 from shouzhi where 方向='支' and 日期>:b"), sinceIso));
        QCOMPARE(ledger.rows(store::sql::kIncomeSince, since),
                 ledger.rows(s("select sum(金额) as 收 from shouzhi where 方向='收' and 日期>:b"), sinceIso));
        if (QTest::currentTestFailed() && !failedBefore)
            qWarning("the totals differ %s", when);
    };

    for (int i = 0; i < 150; ++i)
        ledger.addRecord(someDate(), directions[random.bounded(2)], s("餐饮"), someAmount(false));
    check("after inserts");

    // Imported rows, set by position, in one transaction.
    {
        // All 60 appended rows are written under one transaction, committed at the end of the
        // block.
        store::Connection::Transaction transaction(ledger.connection);
        q.openWith(store::sql::kAllRecordsUnordered);
        for (int i = 0; i < 60; ++i) {
            q.append();
            // Values in column order: empty key, date, direction that may be empty, category,
            // empty mark, amount that may be missing, remark, empty last field.
            const QStringList texts = {QString(), someDate(), directions[random.bounded(3)], s("工资"), QString(),
                                       someAmount(true), s("导入"), QString()};
            for (int position = 0; position < texts.size(); ++position)
                q.setFieldText(position, texts[position]);
            q.post();
        }
        transaction.commit();
    }
    check("after an import");

    // Deletes of the current row of the list, as the query page does them.
    q.openWith(store::sql::kAllRecords);
    for (int i = 0; i < 40; ++i) {
        // The row may be up to two past the end, so some iterations land at eof and delete
        // nothing.
        q.setCurrentRow(random.bounded(q.recordCount() + 3));
        if (!q.eof())
            q.deleteCurrent();
    }
    check("after deletes");

    // Changes of date, direction and amount, which no page makes but the file allows.
    for (int i = 0; i < 60; ++i) {
        const QString amount = someAmount(true);
        // This sets a random record's date, direction and amount directly; a missing amount is
        // bound as a null QVariant.
        ledger.query.executeWith(s("update shouzhi set 日期 = :date, 方向 = :direction, 金额 = money(:amount) "
                                   "where 编号 = (select 编号 from shouzhi order by random() limit 1)"),
                                 {{s("date"), someDate()},
                                  {s("direction"), directions[random.bounded(3)]},
                                  {s("amount"), amount.isEmpty() ? QVariant() : QVariant(amount)}});
    }
    check("after changes");

    q.executeWith(store::sql::kDeleteAllRecords);
    // After the clear, the totals must come from this single 0.01 record alone.
    ledger.addRecord(s("2024-01-01"), s("支"), s("餐饮"), s("0.01"));
    check("after deleting all");
}


void StoreStatementsTest::countOfAResult_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("rows");
    // The sample has 7 expense records.
    QTest::newRow("ordered") << s("select * from shouzhi where 方向 = '支' order by 日期 desc, 编号 desc") << 7;
    QTest::newRow("ordered with a limit") << s("select * from shouzhi order by 日期 limit 3") << 3;
    // An offset of 6 into 9 records leaves 3, fewer than the limit of 5.
    QTest::newRow("ordered with a limit and offset") << s("select * from shouzhi order by 日期 limit 5 offset 6") << 3;
    QTest::newRow("order inside") << s("select * from (select * from shouzhi order by 日期 limit 2)") << 2;
    // "order by" inside a literal must not be read as a clause. The null remark fails "<>", so 8
    // rows remain.
    QTest::newRow("words in a text") << s("select * from shouzhi where 备注 <> 'x order by y'") << 8;
    // With keyword "1", only key 6 ("100%") matches.
    QTest::newRow("the search") << store::sql::kSearchRemark << 1;
    QTest::newRow("the detail window") << store::sql::kCategoryRecordsInPeriod << 2;
}

// The count that sizes a grid is the number of rows its statement gives,
// however the statement orders or limits them.
void StoreStatementsTest::countOfAResult()
{
    QFETCH(QString, statement);
    QFETCH(int, rows);
    LedgerCopy ledger;
    addSampleRecords(ledger);
    // "it's 100% 好吃"; 餐饮 paid in January 2024 twice.
    const QVariantMap params = {{s("keyword"), s("1")}, {s("category"), s("餐饮")}, {s("direction"), s("支")},
                                {s("period"), s("2024-01")}};
    // Both statements get every parameter; each uses the ones it names.
    QCOMPARE(int(ledger.rows(statement, params).size()), rows);
    // countOf must give one row holding the same count as text.
    QCOMPARE(ledger.rows(store::sql::countOf(statement), params), (QList<QStringList>{{QString::number(rows)}}));
}

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(StoreStatementsTest)
#include "store_statements_test.moc"
