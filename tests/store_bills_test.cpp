// Bills read, mapped, previewed and imported: the fixtures of every kind of
// bill, amounts and dates as bills write them, duplicates, all or nothing.
#include "store_fixture.h"

#include "billimport.h"
#include "billvalues.h"

#include <QtTest>

using storetest::LedgerCopy;

namespace {

using Rows = QList<QStringList>;
using Mapping = store::BillMapping;
using Direction = store::BillMapping::Direction;

// Ordering by 编号 gives a fixed order that the expected Rows follow.
const QString kRecords = QStringLiteral("select 日期,方向,项目,金额,备注 from shouzhi order by 编号");

// QLV_FIXTURES is a path fixed at compile time; the file name is taken as UTF-8.
QString fixture(const char *name) { return QStringLiteral(QLV_FIXTURES "/bills/") + QString::fromUtf8(name); }

// TwoColumns reads columns as {income, expense}; any other kind reads {amount, direction}, a
// missing second entry leaving direction -1 as Sign mappings pass only the amount. Example: Column
// with {3, 2} sets amount 3 and direction 2.
Mapping mapping(int date, Direction from, QList<int> columns, int category, int status, QList<int> remark)
{
    Mapping m;
    m.date = date;
    m.from = from;
    if (from == Direction::TwoColumns) {
        m.income = columns[0];
        m.expense = columns[1];
    } else {
        m.amount = columns[0];
        m.direction = columns.value(1, -1);
    }
    m.category = category;
    m.status = status;
    m.remark = remark;
    return m;
}

// "line outcome reason" for every row that is not a record.
QStringList notRecords(const store::BillPreview &preview)
{
    // New and Duplicate rows are left out, so the list holds only what an import will not write,
    // each with its line number and reason.
    QStringList out;
    for (const store::BillRow &row : preview.rows)
        if (row.outcome == store::BillRow::Outcome::Skipped || row.outcome == store::BillRow::Outcome::Invalid)
            out << QStringLiteral("%1 %2 %3")
                       .arg(row.line)
                       .arg(row.outcome == store::BillRow::Outcome::Skipped ? u"skipped" : u"invalid")
                       .arg(row.reason);
    return out;
}

// A progress callback that never asks to stop; the cancel test passes one returning false instead.
store::KeepGoing always() { return [](qint64) { return true; }; }

// Reads path as the page does: detected encoding, delimiter, header and mapping.
struct Previewed {
    store::BillText bill;
    // Stays -1 when no header is found; rows.value(-1) then yields an empty title list.
    int header = -1;
    Mapping mapping;
    store::BillPreview preview;
};

// Each step feeds the next: the header index picks the titles, the titles pick the mapping, and
// the preview applies that mapping; no records are written, as importsEachKindOfBill checks.
Previewed preview(store::Connection &ledger, const QString &path)
{
    Previewed p;
    p.bill = store::readBill(path);
    p.header = store::billHeaderRow(p.bill);
    p.mapping = store::billMappingFor(ledger, p.bill.rows.value(p.header));
    p.preview = store::previewBill(ledger, p.bill, p.header, p.mapping);
    return p;
}

store::BillImportResult importAll(LedgerCopy &ledger, const QString &path, bool withDuplicates = false)
{
    const Previewed p = preview(ledger.connection, path);
    // withDuplicates false leaves rows marked duplicate out, as the second import in
    // sameBillTwiceImportsNothingTheSecondTime shows.
    return store::importBill(ledger.connection, p.preview, p.mapping, withDuplicates, always());
}

QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

class StoreBillsTest : public QObject {
    Q_OBJECT

private slots:
    // The reader program comes from QLV_READER and is set once before any test reads a bill.
    void initTestCase() { store::setReaderProgram(QStringLiteral(QLV_READER)); }
    void amounts_data();
    void amounts();
    void dates_data();
    void dates();
    void headerAndMappingOfTitles_data();
    void headerAndMappingOfTitles();
    void importsEachKindOfBill_data();
    void importsEachKindOfBill();
    void refusesWhatIsNoBill_data();
    void refusesWhatIsNoBill();
    void categoriesMapToTheLedgersOwn();
    void mappingIsRememberedPerHeaderRowOnImport();
    void sameBillTwiceImportsNothingTheSecondTime();
    void overlappingBillImportsOnlyTheNewWeek();
    void duplicatesInsideOneBillAndTheirRemarks();
    void duplicatesImportedWhenAskedFor();
    void cancelAndRefusalLeaveTheLedgerByteIdentical();
};

void StoreBillsTest::amounts_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("units"); // empty: refused
    // Units are ten-thousandths: 12.5 becomes 125000 and 0.0001 the single unit 1.
    QTest::newRow("plain") << s("12.5") << s("125000");
    QTest::newRow("yuan sign and unit") << s("¥ 12元") << s("120000");
    QTest::newRow("full-width yuan sign") << s("￥3.20") << s("32000");
    QTest::newRow("thousands") << s("1,234,567.8") << s("12345678000");
    QTest::newRow("full-width digits and sign") << s("－１，０００．２５") << s("-10002500");
    QTest::newRow("leading plus") << s("+8") << s("80000");
    // Accounting-style parentheses make the amount negative.
    QTest::newRow("parentheses negative") << s("(12.00)") << s("-120000");
    QTest::newRow("four decimals") << s("0.0001") << s("1");
    QTest::newRow("zeros past four decimals are exact") << s("1.500000") << s("15000");
    // 1.00005 has a non-zero fifth decimal and is refused rather than rounded, while 1.500000 has
    // only zeros past the fourth and is accepted.
    QTest::newRow("fifth decimal never rounded") << s("1.00005") << s("");
    // A two-digit group after the comma is refused, unlike the three-digit groups of 1,234,567.8.
    QTest::newRow("bad grouping") << s("1,23.00") << s("");
    QTest::newRow("two signs") << s("--3") << s("");
    QTest::newRow("words") << s("十二元") << s("");
    QTest::newRow("empty") << s(" ") << s("");
    QTest::newRow("too large") << s("922337203685478") << s("");
}

void StoreBillsTest::amounts()
{
    QFETCH(QString, cell);
    QFETCH(QString, units);
    const auto value = store::parseBillAmount(cell);
    // A refusal must carry a non-empty reason; an accepted cell that comes back as a reason fails
    // with that reason as the message.
    if (units.isEmpty()) {
        QVERIFY(std::holds_alternative<QString>(value));
        QVERIFY(!std::get<QString>(value).isEmpty());
    } else {
        if (const QString *why = std::get_if<QString>(&value))
            QFAIL(qPrintable(*why));
        QCOMPARE(std::get<store::Money>(value).units(), units.toLongLong());
    }
}

void StoreBillsTest::dates_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("date"); // empty: refused
    QTest::newRow("ISO") << s("2026-12-13") << s("2026-12-13");
    // The time is checked even though only the date is kept: 25:00 is refused.
    QTest::newRow("ISO with time") << s("2026-12-13 08:05:09") << s("2026-12-13");
    QTest::newRow("slashes, short parts, minutes") << s("2026/1/3 8:05") << s("2026-01-03");
    QTest::newRow("Chinese") << s("2026年12月13日") << s("2026-12-13");
    QTest::newRow("Chinese with time") << s("2026年2月3日 23:59") << s("2026-02-03");
    QTest::newRow("compact") << s("20261213") << s("2026-12-13");
    QTest::newRow("full-width") << s("２０２６－１２－１３") << s("2026-12-13");
    QTest::newRow("no such day") << s("2026-02-30") << s("");
    QTest::newRow("no such time") << s("2026-02-03 25:00") << s("");
    // Mixing - and / within one date is refused.
    QTest::newRow("mixed separators") << s("2026-12/13") << s("");
    QTest::newRow("summary line") << s("合计") << s("");
}

void StoreBillsTest::dates()
{
    QFETCH(QString, cell);
    QFETCH(QString, date);
    const auto value = store::parseBillDate(cell);
    if (date.isEmpty())
        QVERIFY(std::holds_alternative<QString>(value));
    else if (const QString *why = std::get_if<QString>(&value))
        QFAIL(qPrintable(*why));
    else
        QCOMPARE(std::get<QDate>(value).toString(Qt::ISODate), date);
}

void StoreBillsTest::headerAndMappingOfTitles_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("header");
    QTest::addColumn<QString>("mapping");
    // The first two rows hold a date and a count but no titles, so row index 2 is the header; date
    // from 0, signed amount from 1, remark from 2.
    QTest::newRow("preamble with a date and a count is no header")
        << Rows{{s("起始时间：[2026-01-01]")}, {s("共3笔记录"), s("金额合计 12")}, {s("时间"), s("金额(元)"), s("备注")}}
        << 2 << store::billMappingJson(mapping(0, Direction::Sign, {1}, -1, -1, {2}));
    // With the 收/支 column at 2 the direction comes from it rather than from the amount's sign;
    // status from 交易状态 at 6, remarks from 商品 and 交易对方.
    QTest::newRow("a direction column wins over the amount's sign")
        << Rows{{s("交易时间"), s("交易类型"), s("收/支"), s("交易金额"), s("商品"), s("交易对方"), s("交易状态")}}
        << 0 << store::billMappingJson(mapping(0, Direction::Column, {3, 2}, -1, 6, {4, 5}));
    // The pair {2, 1} is income then expense: 收入金额 is column 2 and 支出金额 column 1; 交易分类 gives the
    // category.
    QTest::newRow("income and expense columns")
        << Rows{{s("记账日期"), s("支出金额"), s("收入金额"), s("交易分类"), s("摘要")}}
        << 0 << store::billMappingJson(mapping(0, Direction::TwoColumns, {2, 1}, 3, -1, {4}));
    // Without a header there is no title row to guess from, so no mapping is compared.
    QTest::newRow("no titles at all") << Rows{{s("2026-01-01"), s("3")}} << -1 << QString();
}

void StoreBillsTest::headerAndMappingOfTitles()
{
    QFETCH(Rows, rows);
    QFETCH(int, header);
    QFETCH(QString, mapping);
    // findBillHeader returns an optional; -1 stands for none.
    QCOMPARE(store::findBillHeader(rows).value_or(-1), header);
    if (header >= 0)
        QCOMPARE(store::billMappingJson(store::guessBillMapping(rows[header])), mapping);
}

void StoreBillsTest::importsEachKindOfBill_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("delimiter");
    // The file line of the header row, not its index among the rows.
    QTest::addColumn<int>("headerLine");
    QTest::addColumn<QString>("mapping");
    QTest::addColumn<Rows>("records");  // as a plain select reads them back
    QTest::addColumn<QStringList>("notRecords");
    QTest::addColumn<QList<qint64>>("counts"); // imported, duplicates left out, skipped, invalid

    QTest::newRow("UTF-8 with BOM, preamble and summary lines")
        << fixture("utf8-bom-preamble.csv") << s("UTF-8") << s(",") << 6
        << store::billMappingJson(mapping(0, Direction::Column, {5, 4}, 1, 7, {2, 3, 8}))
        << Rows{{s("2026-12-01"), s("支"), s("其他支出"), s("12.5"), s("早餐铺 豆浆油条")},
                {s("2026-12-02"), s("支"), s("餐饮"), s("25"), s("食堂 午饭 加了鸡腿")},
                {s("2026-12-03"), s("收"), s("其他收入"), s("200"), s("李四 红包")},
                {s("2026-12-07"), s("支"), s("其他支出"), s("58"), s("夜宵摊 烤串")}}
        << QStringList{s("10 skipped 不计收支：不计收支"), s("11 skipped 交易状态：交易关闭"),
                       s("12 invalid 金额“3.123456”超过四位小数"),
                       s("14 skipped 账单末尾的非记录行（“------------------------------------------------------------------------------------”不是日期）"),
                       s("15 skipped 账单末尾的非记录行（“共7笔记录”不是日期）")}
        << QList<qint64>{4, 0, 4, 1};
    QTest::newRow("GB18030 with direction and status columns")
        << fixture("gb18030-direction-status.csv") << s("GB18030") << s(",") << 5
        << store::billMappingJson(mapping(0, Direction::Column, {5, 4}, -1, 7, {2, 3, 9}))
        << Rows{{s("2026-11-03"), s("支"), s("其他支出"), s("18"), s("面馆 牛肉面")},
                {s("2026-11-04"), s("收"), s("其他收入"), s("66.6"), s("王五")}}
        << QStringList{s("8 skipped 不计收支：/"), s("9 skipped 交易状态：支付失败")}
        << QList<qint64>{2, 0, 2, 0};
    QTest::newRow("bank: income and expense columns, thousands separators")
        << fixture("bank-two-columns.csv") << s("UTF-8") << s(",") << 3
        << store::billMappingJson(mapping(0, Direction::TwoColumns, {2, 3}, -1, -1, {1, 5}))
        << Rows{{s("2026-12-01"), s("收"), s("其他收入"), s("12000"), s("工资 某某公司")},
                {s("2026-12-02"), s("支"), s("其他支出"), s("3456.78"), s("房租 房东")},
                {s("2026-12-04"), s("收"), s("其他收入"), s("1000"), s("奖金 某某公司")}}
        << QStringList{s("6 skipped 金额为零，不计收支"), s("8 skipped 账单末尾的非记录行（“合计”不是日期）")}
        << QList<qint64>{3, 0, 2, 0};
    // The direction comes from the amount's sign: 88 is income, 1250 and 20 are expenses.
    QTest::newRow("signed amounts, semicolons, Chinese dates")
        << fixture("signed-semicolon.csv") << s("UTF-8") << s(";") << 1
        << store::billMappingJson(mapping(0, Direction::Sign, {1}, -1, -1, {2}))
        << Rows{{s("2026-12-01"), s("收"), s("其他收入"), s("88"), s("退款")},
                {s("2026-12-02"), s("支"), s("其他支出"), s("1250"), s("房租")},
                {s("2026-12-03"), s("支"), s("其他支出"), s("20"), s("罚款")}}
        << QStringList{s("5 skipped 金额为零，不计收支")} << QList<qint64>{3, 0, 1, 0};
    // The remark keeps its quotes, comma and line break; with nothing skipped or invalid,
    // notRecords is empty.
    QTest::newRow("commas, quotes and a line break inside fields")
        << fixture("quoted-fields.csv") << s("UTF-8") << s(",") << 1
        << store::billMappingJson(mapping(0, Direction::Column, {2, 1}, -1, -1, {3}))
        << Rows{{s("2026-12-01"), s("支"), s("其他支出"), s("1200"), s("他说\"你好\", 然后\n换行")},
                {s("2026-12-02"), s("收"), s("其他收入"), s("5"), s("a,b")}}
        << QStringList() << QList<qint64>{2, 0, 0, 0};
    QTest::newRow("full-width digits")
        << fixture("fullwidth.csv") << s("UTF-8") << s(",") << 1
        << store::billMappingJson(mapping(0, Direction::Column, {2, 1}, -1, -1, {3}))
        << Rows{{s("2026-12-01"), s("支"), s("其他支出"), s("12.5"), s("早饭")},
                {s("2026-12-02"), s("收"), s("其他收入"), s("1000"), s("稿费")}}
        << QStringList() << QList<qint64>{2, 0, 0, 0};
}

void StoreBillsTest::importsEachKindOfBill()
{
    QFETCH(QString, path);
    QFETCH(QString, encoding);
    QFETCH(QString, delimiter);
    QFETCH(int, headerLine);
    QFETCH(QString, mapping);
    QFETCH(Rows, records);
    QFETCH(QStringList, notRecords);
    QFETCH(QList<qint64>, counts);

    LedgerCopy ledger;
    const Previewed p = preview(ledger.connection, path);
    QCOMPARE(p.bill.encoding, encoding);
    QCOMPARE(QString(p.bill.delimiter), delimiter);
    // bill.lines maps a row index to its file line.
    QCOMPARE(p.bill.lines.value(p.header), headerLine);
    QCOMPARE(store::billMappingJson(p.mapping), mapping);
    // The global qualifier reaches the helper, which the fetched local of the same name hides.
    QCOMPARE(::notRecords(p.preview), notRecords);
    QCOMPARE(ledger.recordCount(), 0); // a preview writes nothing

    const store::BillImportResult result =
        store::importBill(ledger.connection, p.preview, p.mapping, false, always());
    // Compared in the order imported, duplicates left out, skipped, invalid.
    QCOMPARE((QList<qint64>{result.imported, result.duplicatesLeftOut, result.skipped, result.invalid}), counts);
    QCOMPARE(ledger.rows(kRecords), records);
}

void StoreBillsTest::refusesWhatIsNoBill_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");
    // For bytes the encoding cannot read, the message names the line, "第 3 行".
    QTest::newRow("invalid bytes, naming the line") << fixture("invalid-bytes.csv") << s("第 3 行");
    QTest::newRow("empty") << fixture("empty.csv") << s("文件是空的");
    QTest::newRow("binary") << fixture("binary.bin") << s("可能是二进制文件");
}

void StoreBillsTest::refusesWhatIsNoBill()
{
    QFETCH(QString, path);
    QFETCH(QString, cause);
    // readBill reports refusal by throwing store::Error; reaching QFAIL means the file was read.
    try {
        store::readBill(path);
        QFAIL("read");
    } catch (const store::Error &error) {
        // The message starts with the path, then gives the cause.
        QVERIFY2(error.text().startsWith(QStringLiteral("账单 %1 无法读取：").arg(path)), qPrintable(error.text()));
        QVERIFY2(error.text().contains(cause), qPrintable(error.text()));
    }
}

void StoreBillsTest::categoriesMapToTheLedgersOwn()
{
    // The first list is income categories, the second expense ones; the expense list has no 其他支出.
    store::LedgerCategories categories{{s("工资"), s("其他收入")}, {s("餐饮"), s("交通")}};
    Mapping m;
    m.expenseCategories.insert(s("餐饮美食"), s("餐饮"));
    m.expenseCategories.insert(s("数码"), s("已删除的分类"));
    m.incomeCategories.insert(s("餐饮"), s("工资"));
    QCOMPARE(store::mappedCategory(s("餐饮美食"), s("支"), m, categories), s("餐饮"));
    // 餐饮 has no expense choice, but the ledger's expense list holds the name, so it is kept.
    QCOMPARE(store::mappedCategory(s("餐饮"), s("支"), m, categories), s("餐饮"));
    // A choice per direction: the same name of the other direction maps apart.
    QCOMPARE(store::mappedCategory(s("餐饮"), s("收"), m, categories), s("工资"));
    // An income name without a choice falls to 其他收入, which the income list holds.
    QCOMPARE(store::mappedCategory(s("红包"), s("收"), m, categories), s("其他收入"));
    // Without 其他支出, the direction's last category; a choice of a category gone counts as none.
    QCOMPARE(store::mappedCategory(s("数码"), s("支"), m, categories), s("交通"));
    // An empty category counts as having no choice as well.
    QCOMPARE(store::mappedCategory(QString(), s("支"), m, categories), s("交通"));
}

void StoreBillsTest::mappingIsRememberedPerHeaderRowOnImport()
{
    LedgerCopy ledger;
    Previewed p = preview(ledger.connection, fixture("utf8-bom-preamble.csv"));
    // Copied before the mapping changes; remembered mappings are keyed by exactly these titles.
    const QStringList titles = p.bill.rows[p.header];
    // The user's choices: the remark from 商品说明 only, a category of the bill mapped.
    p.mapping.remark = {3};
    p.mapping.expenseCategories.insert(s("餐饮美食"), s("餐饮"));
    // Rebuilt so the changed mapping applies: the first row gets 餐饮 instead of 其他支出, and the
    // remark 豆浆油条 alone where the default joined 早餐铺 before it.
    p.preview = store::previewBill(ledger.connection, p.bill, p.header, p.mapping);
    QCOMPARE(p.preview.rows.front().category, s("餐饮"));
    QCOMPARE(p.preview.rows.front().remark, s("豆浆油条"));
    // Previewing with a changed mapping stores nothing.
    QVERIFY(!store::loadBillMapping(ledger.connection, titles)); // not before the import

    store::importBill(ledger.connection, p.preview, p.mapping, false, always());
    // After the import the titles bring back the mapping as chosen, remark and category choice
    // included.
    QCOMPARE(store::billMappingFor(ledger.connection, titles), p.mapping);
    // Exactly these titles: one title changed is another kind of bill.
    QStringList other = titles;
    // A trailing space in one title is enough to miss.
    other[8] = s("备注 ");
    QVERIFY(!store::loadBillMapping(ledger.connection, other));
    // One import stores one mapping.
    QCOMPARE(ledger.rows(QStringLiteral("select count(*) from zhangdanyingshe")), (Rows{{s("1")}}));
}

void StoreBillsTest::sameBillTwiceImportsNothingTheSecondTime()
{
    LedgerCopy ledger;
    QCOMPARE(importAll(ledger, fixture("utf8-bom-preamble.csv")).imported, 4);
    const Rows first = ledger.rows(kRecords);
    const store::BillImportResult again = importAll(ledger, fixture("utf8-bom-preamble.csv"));
    // The four records now count as duplicates left out; skipped 4 and invalid 1 are as on the
    // first import.
    QCOMPARE(again, (store::BillImportResult{0, 4, 4, 1}));
    QCOMPARE(ledger.rows(kRecords), first);
}

// Two weekly bills of one app, the second repeating the last week of the first.
void StoreBillsTest::overlappingBillImportsOnlyTheNewWeek()
{
    QTemporaryDir dir;
    // Writes a bill with one line per day from firstDay to lastDay, each amount 10 + day so no two
    // days share one; 支出 fills the 收/支 column.
    const auto bill = [&](const char *name, int firstDay, int lastDay) {
        QByteArray text = "交易时间,收/支,金额,商品\n";
        for (int day = firstDay; day <= lastDay; ++day)
            text += QStringLiteral("2026-12-%1 12:00:00,支出,%2.00,午饭\n").arg(day, 2, 10, QChar(u'0')).arg(10 + day).toUtf8();
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    };
    LedgerCopy ledger;
    QCOMPARE(importAll(ledger, bill("a.csv", 1, 14)).imported, 14);
    const store::BillImportResult second = importAll(ledger, bill("b.csv", 8, 21));
    // The second bill covers days 8–21: days 8–14 repeat the first and are left out, 15–21 are
    // new.
    QCOMPARE(second.imported, 7);
    QCOMPARE(second.duplicatesLeftOut, 7);
    // 21 records over 21 distinct dates: each day exactly once.
    QCOMPARE(ledger.rows(QStringLiteral("select min(日期), max(日期), count(*), count(distinct 日期) from shouzhi")),
             (Rows{{s("2026-12-01"), s("2026-12-21"), s("21"), s("21")}}));
}

void StoreBillsTest::duplicatesInsideOneBillAndTheirRemarks()
{
    LedgerCopy ledger;
    ledger.addRecord(s("2026-12-01"), s("支"), s("餐饮"), s("12.5"), s("早饭"));
    ledger.addRecord(s("2026-12-02 08:00:00"), s("支"), s("餐饮"), s("7"), QString());
    // On the bill's last day, late: still that day.
    ledger.addRecord(s("2026-12-03 23:59:59"), s("支"), s("餐饮"), s("9.0001"), s("夜宵"));
    const Rows cells{{s("日期"), s("收支"), s("金额"), s("备注")},
                     {s("2026-12-01"), s("支出"), s("12.50"), s("早饭")},   // the ledger's record
                     {s("2026-12-01"), s("支出"), s("12.50"), s("另一顿")}, // another remark
                     {s("2026-12-01"), s("收入"), s("12.50"), s("早饭")},   // another direction
                     {s("2026-12-02"), s("支出"), s("7"), s("豆浆")},       // the ledger's remark is empty
                     {s("2026-12-03"), s("支出"), s("9"), s("")},
                     {s("2026-12-03"), s("支出"), s("9"), s("面包")},       // an earlier row without remark
                     {s("2026-12-03"), s("支出"), s("9.0001"), s("")},      // the late record
                     {s("2026-12-04"), s("支出"), s("9.0001"), s("夜宵")}}; // another day
    // Built by hand rather than read: the header is row 0 and row i gets line i + 1.
    store::BillText bill;
    bill.rows = cells;
    for (int i = 0; i < cells.size(); ++i)
        bill.lines << i + 1;
    const Mapping m = store::guessBillMapping(cells[0]);
    const store::BillPreview p = store::previewBill(ledger.connection, bill, 0, m);
    QList<store::BillRow::Outcome> outcomes;
    for (const store::BillRow &row : p.rows)
        outcomes << row.outcome;
    using O = store::BillRow::Outcome;
    // Row 1 matches the record; rows 2 and 3 differ in remark or direction; row 4 matches the 7
    // whose remark is empty; row 5 is new since the ledger holds 9.0001, not 9; row 6 repeats row
    // 5, which has no remark; row 7 matches the late 9.0001; row 8 is a day later.
    QCOMPARE(outcomes,
             (QList<O>{O::Duplicate, O::New, O::New, O::Duplicate, O::New, O::Duplicate, O::Duplicate, O::New}));
    // Four New and four Duplicate outcomes, nothing skipped or invalid.
    QCOMPARE(p.counts, (store::BillCounts{4, 4, 0, 0}));
}

void StoreBillsTest::duplicatesImportedWhenAskedFor()
{
    LedgerCopy ledger;
    importAll(ledger, fixture("fullwidth.csv"));
    // With duplicates asked for, both rows are written again, giving four records.
    const store::BillImportResult again = importAll(ledger, fixture("fullwidth.csv"), true);
    QCOMPARE(again, (store::BillImportResult{2, 0, 0, 0}));
    QCOMPARE(ledger.recordCount(), 4);
}

void StoreBillsTest::cancelAndRefusalLeaveTheLedgerByteIdentical()
{
    LedgerCopy ledger;
    // A large income already in the ledger, so a further large income can carry the balance out of
    // range.
    ledger.addRecord(s("2026-01-01"), s("收"), s("工资"), s("922337203685470"));
    // Compared as raw file bytes, not only by the record count.
    const QByteArray before = storetest::fileBytes(ledger.path());

    // A cancel at the end, after every row was added: nothing stays.
    Previewed p = preview(ledger.connection, fixture("utf8-bom-preamble.csv"));
    QVERIFY_THROWS_EXCEPTION(store::Cancelled,
                             store::importBill(ledger.connection, p.preview, p.mapping, false,
                                               [](qint64) { return false; }));
    QCOMPARE(storetest::fileBytes(ledger.path()), before);
    QCOMPARE(ledger.recordCount(), 1);
    QVERIFY(!store::loadBillMapping(ledger.connection, p.preview.titles));

    // An income that carries the balance out of the range money holds: refused naming the line.
    QTemporaryDir dir;
    const QString path = dir.filePath(s("big.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("日期,收支,金额\n2026-01-02,收入,1\n2026-01-03,收入,900000000000000\n");
    file.close();
    p = preview(ledger.connection, path);
    try {
        store::importBill(ledger.connection, p.preview, p.mapping, false, always());
        QFAIL("imported");
    } catch (const store::Error &error) {
        QVERIFY2(error.text().startsWith(s("账单第 3 行不能导入，没有导入任何记录：")), qPrintable(error.text()));
    }
    // The refusal leaves the ledger file exactly as before, still one record.
    QCOMPARE(storetest::fileBytes(ledger.path()), before);
    QCOMPARE(ledger.recordCount(), 1);
}

QTEST_GUILESS_MAIN(StoreBillsTest)
#include "store_bills_test.moc"
