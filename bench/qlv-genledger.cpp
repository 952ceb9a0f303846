// Writes a starter ledger and N made-up records into a folder, for the
// benchmarks: qlv-genledger [--shaped] FOLDER [N]
// Plain: thirty years, evenly spread, entered in date order.
// Shaped: twenty-five years with more records each year (about 5.5 % of them
// in the last one), a burst of about 2,000 same-day records each year, and about one record in ten entered out of date order.
#include "bulk.h"
#include "connection.h"
#include "dates.h"
#include "error.h"
#include "ledgerfile.h"
#include "query.h"
#include "settings.h"
#include "statements.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Category {
    const char *name;
    int weight;      // how often it comes up
    int lowCents;    // usual amount range
    int highCents;
    std::vector<const char *> remarks;
};

// About forty categories; the first ones of each direction are those of a new ledger.
const std::vector<Category> kExpenses = {
    {"餐饮", 300, 800, 12000, {"早餐", "午饭", "晚饭", "超市买菜", "外卖", "水果", "同事聚餐", "咖啡", ""}},
    {"交通", 120, 200, 6000, {"地铁", "公交", "打车", "加油", "停车费", "高铁票", ""}},
    {"购物", 90, 1000, 60000, {"超市日用品", "衣服", "鞋子", "网购", "家电", "超市促销", ""}},
    {"居住", 15, 50000, 400000, {"房租", "物业费", "维修", ""}},
    {"水电煤气", 25, 3000, 40000, {"电费", "水费", "燃气费", ""}},
    {"通讯", 20, 3000, 20000, {"话费", "宽带", ""}},
    {"医疗", 20, 1000, 80000, {"药店买药", "门诊", "体检", ""}},
    {"教育", 15, 5000, 300000, {"学费", "书本", "培训班", ""}},
    {"娱乐", 40, 2000, 30000, {"电影", "KTV", "游戏充值", "演出门票", ""}},
    {"人情往来", 20, 10000, 200000, {"随礼", "红包", "请客", ""}},
    {"其他支出", 15, 100, 20000, {"杂项", "快递费", ""}},
    {"零食", 60, 300, 5000, {"零食", "饮料", "超市零食", ""}},
    {"烟酒茶", 25, 1000, 30000, {"茶叶", "啤酒", "白酒", ""}},
    {"日用品", 50, 500, 10000, {"洗衣液", "纸巾", "超市日用品", ""}},
    {"服饰", 20, 5000, 80000, {"外套", "裤子", "围巾", ""}},
    {"美容美发", 10, 2000, 30000, {"理发", "护肤品", ""}},
    {"运动健身", 10, 2000, 50000, {"健身卡", "球拍", "游泳", ""}},
    {"旅游", 6, 20000, 800000, {"机票", "酒店", "门票", "旅行团", ""}},
    {"宠物", 10, 1000, 20000, {"猫粮", "狗粮", "宠物医院", ""}},
    {"孩子", 20, 1000, 50000, {"奶粉", "玩具", "尿不湿", "童装", ""}},
    {"老人", 8, 5000, 100000, {"给父母", "保健品", ""}},
    {"数码", 6, 10000, 800000, {"手机", "耳机", "电脑配件", ""}},
    {"家居", 8, 2000, 200000, {"家具", "床上用品", "厨具", ""}},
    {"保险", 4, 50000, 500000, {"车险", "医疗险", ""}},
    {"汽车", 8, 5000, 300000, {"保养", "洗车", "违章罚款", ""}},
    {"捐赠", 3, 1000, 50000, {"捐款", ""}},
    {"书报", 8, 1000, 15000, {"买书", "杂志订阅", ""}},
    {"利息手续费", 4, 100, 5000, {"转账手续费", "贷款利息", ""}},
};
const std::vector<Category> kIncomes = {
    {"工资", 24, 500000, 1500000, {"月工资", "工资", ""}},
    {"奖金", 6, 50000, 2000000, {"年终奖", "季度奖", ""}},
    {"兼职", 10, 5000, 200000, {"兼职收入", "稿费", ""}},
    {"理财收益", 20, 100, 100000, {"基金分红", "利息", "理财到期", ""}},
    {"礼金", 6, 10000, 200000, {"红包", "礼金", ""}},
    {"其他收入", 8, 100, 50000, {"退款", "报销", "卖二手", ""}},
    {"报销", 10, 1000, 100000, {"差旅报销", "医药报销", ""}},
    {"租金收入", 4, 100000, 400000, {"房租收入", ""}},
    {"投资收益", 5, 1000, 500000, {"股票卖出", "债券利息", ""}},
    {"退款", 8, 500, 30000, {"网购退款", "退押金", ""}},
    {"补贴", 6, 5000, 100000, {"交通补贴", "餐补", ""}},
    {"中奖", 1, 1000, 100000, {"彩票中奖", ""}},
};

class Picker {
public:
    explicit Picker(const std::vector<Category> &categories)
    {
        std::vector<int> weights;
        for (const Category &c : categories)
            weights.push_back(c.weight);
        pick_ = std::discrete_distribution<int>(weights.begin(), weights.end());
    }
    int operator()(std::mt19937_64 &random) { return pick_(random); }

private:
    std::discrete_distribution<int> pick_;
};

QString amountText(const Category &category, std::mt19937_64 &random)
{
    // Most amounts are small; a log-uniform spread between the bounds gives that.
    std::uniform_real_distribution<double> spread(std::log(category.lowCents), std::log(category.highCents));
    const long long cents = std::llround(std::exp(spread(random)));
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString remarkText(const Category &category, std::mt19937_64 &random)
{
    std::uniform_int_distribution<size_t> pick(0, category.remarks.size() - 1);
    return QString::fromUtf8(category.remarks[pick(random)]);
}

QStringList categoryNames(store::Query &query, const QString &direction)
{
    query.openWith(store::sql::kCategoriesOfDirection, {{QStringLiteral("direction"), direction}});
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.fieldText(QStringLiteral("分类"));
    query.close();
    return names;
}

// Adds the categories a new ledger lacks, numbered after its own.
void addCategories(store::Query &query, const QString &direction, const std::vector<Category> &categories,
                   int firstNewNumber, int step)
{
    const QStringList existing = categoryNames(query, direction);
    int number = firstNewNumber;
    for (const Category &category : categories) {
        const QString name = QString::fromUtf8(category.name);
        if (existing.contains(name))
            continue;
        query.executeWith(store::sql::kInsertCategory, {{QStringLiteral("direction"), direction},
                                                        {QStringLiteral("category"), name},
                                                        {QStringLiteral("number"), std::min(number, 99)}});
        number += step;
    }
}

struct Shape {
    int years;
    std::vector<qint64> dayOffsets; // one per record, in the order of entry
};

// Evenly over thirty years, in date order.
Shape plainShape(qint64 count, const QDate &last)
{
    Shape shape{30, {}};
    const qint64 days = last.addYears(-shape.years).daysTo(last) + 1;
    shape.dayOffsets.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        shape.dayOffsets.push_back(i * days / count);
    return shape;
}

// Year y of 25 weighs 20 + y; each year has one burst day; then about a tenth
// of the records swap places with one entered up to a few thousand earlier.
Shape grownShape(qint64 count, const QDate &last, std::mt19937_64 &random)
{
    Shape shape{25, {}};
    const QDate start = last.addYears(-shape.years);
    constexpr qint64 burst = 2000;
    const int weights = 25 * 20 + 25 * 24 / 2;
    shape.dayOffsets.reserve(size_t(count));
    for (int year = 0; year < shape.years; ++year) {
        const QDate from = start.addYears(year);
        const qint64 days = from.daysTo(start.addYears(year + 1));
        const qint64 inYear = year + 1 == shape.years ? count - qint64(shape.dayOffsets.size())
                                                      : count * (20 + year) / weights;
        const qint64 burstDay = start.daysTo(from) + qint64(random() % quint64(days));
        for (qint64 i = 0; i < inYear; ++i)
            shape.dayOffsets.push_back(i < std::min(burst, inYear / 2) ? burstDay
                                                                        : start.daysTo(from) + i * days / inYear);
    }
    std::sort(shape.dayOffsets.begin(), shape.dayOffsets.end());
    std::uniform_int_distribution<qint64> back(1, 5000);
    for (size_t i = 0; i < shape.dayOffsets.size(); ++i)
        if (random() % 10 == 0)
            std::swap(shape.dayOffsets[i], shape.dayOffsets[i - size_t(std::min<qint64>(back(random), qint64(i)))]);
    return shape;
}

void generate(const QString &path, qint64 count, bool shaped)
{
    store::createLedger(path, QString(), store::databasePassword());
    store::Connection connection(QStringLiteral("generator"));
    connection.open(path, store::databasePassword());
    store::Query query(connection, QStringLiteral("generator"));

    addCategories(query, QStringLiteral("支"), kExpenses, 62, 2);
    addCategories(query, QStringLiteral("收"), kIncomes, 40, 5);

    std::mt19937_64 random(20240601);
    const QDate last = QDate::currentDate();
    const Shape shape = shaped ? grownShape(count, last, random) : plainShape(count, last);
    const QDate start = last.addYears(-shape.years);
    // Bookkeeping began the day before the first record, with some savings.
    query.executeWith(store::sql::kUpdateOpeningBalance,
                      {{QStringLiteral("date"), store::toShortDate(start.addDays(-1))},
                       {QStringLiteral("amount"), QStringLiteral("5000")},
                       {QStringLiteral("remark"), QStringLiteral("记账开始时的余额")}});

    std::bernoulli_distribution isIncome(0.12);
    Picker expense(kExpenses), income(kIncomes);
    const QString directionExpense = QStringLiteral("支"), directionIncome = QStringLiteral("收");
    store::BulkAppend bulk(connection);
    for (qint64 i = 0; i < count; ++i) {
        const bool in = isIncome(random);
        const Category &category = in ? kIncomes[size_t(income(random))] : kExpenses[size_t(expense(random))];
        bulk.add(start.addDays(shape.dayOffsets[size_t(i)]).toString(Qt::ISODate),
                 in ? directionIncome : directionExpense, QString::fromUtf8(category.name),
                 amountText(category, random), remarkText(category, random));
        if ((i + 1) % 1000000 == 0)
            std::fprintf(stderr, "%lld records\n", static_cast<long long>(i + 1));
    }
    bulk.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool shaped = args.removeAll(QStringLiteral("--shaped")) > 0;
    bool countOk = true;
    const qint64 count = args.size() > 2 ? args.at(2).toLongLong(&countOk) : 1000000;
    if (args.size() < 2 || args.size() > 3 || !countOk || count < 0) {
        std::fprintf(stderr, "usage: qlv-genledger [--shaped] FOLDER [N]\n"
                             "Writes FOLDER/qlv.dll: a new ledger with N records (default 1000000).\n"
                             "--shaped: 25 years, more records each year, same-day bursts, entry out of order.\n");
        return 2;
    }
    QDir().mkpath(args.at(1));
    const QString path = QDir(args.at(1)).filePath(QString::fromLatin1(store::kLedgerFileName));
    QElapsedTimer timer;
    timer.start();
    try {
        generate(path, count, shaped);
    } catch (const store::Error &error) {
        std::fprintf(stderr, "qlv-genledger: %s\n", qPrintable(error.text()));
        return 1;
    }
    std::printf("%s: %lld records in %.1f s\n", qPrintable(QDir::toNativeSeparators(path)),
                static_cast<long long>(count), double(timer.elapsed()) / 1000);
    return 0;
}
