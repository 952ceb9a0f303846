#include "ledgerfile.h"
#include "connection.h"
#include "error.h"
#include "password.h"
#include "query.h"
#include "statements.h"

#include <QDate>
#include <QFile>

namespace store {

namespace {

struct Notice {
    const char *caption;
    const char *page;
};

// The notices of a new ledger point into the help pages under this address.
constexpr auto kHelp = "https://qelvo.example.com/help/";

// Usage tips shown one after another in the notice bar; a control they name
// in quotes is one the window shows under that caption.
constexpr Notice kNotices[] = {
    {"欢迎使用 Qelvo 家庭流水账，点此查看使用说明", "start"},
    {"录入时先选收支方向，再选分类，分类按序号排列", "entry"},
    {"金额框只收数字和一个小数点，也可以点小键盘输入", "amount"},
    {"勾选“免弹出提示框”后，每次录入不再弹出成功提示", "quiet"},
    {"鼠标移到“查看当前余额”上，即可看到当前结余", "balance"},
    {"在“初始金额设置”里填写记账开始时的余额", "opening"},
    {"查询页可按备注关键字搜索，支出显示为红色", "search"},
    {"选中一条记录后按 Ctrl+Delete 可直接删除", "delete"},
    {"统计页可按日、月、年查看收支合计", "totals"},
    {"点击合计行，左边列出各分类所占百分比", "breakdown"},
    {"点击分类行，可以查看这一分类的明细账", "details"},
    {"分类可以增删，并用序号 10 到 99 调整顺序", "categories"},
    {"可以导入旧账本 qlv.dll 中的全部记录", "import"},
    {"记得修改初始登录密码，保护你的账本", "password"},
};

// A starter set of categories; sort numbers leave room in between.
constexpr const char *kExpenseCategories[] = {"餐饮", "交通", "购物", "居住", "水电煤气", "通讯",
                                              "医疗", "教育", "娱乐", "人情往来", "其他支出"};
constexpr const char *kIncomeCategories[] = {"工资", "奖金", "兼职", "理财收益", "礼金", "其他收入"};

void insertCategories(Query &query, const QString &direction, const auto &names)
{
    int number = 10;
    for (const char *name : names) {
        query.executeWith(sql::kInsertCategory, {{QStringLiteral("direction"), direction},
                                                 {QStringLiteral("category"), QString::fromUtf8(name)},
                                                 {QStringLiteral("number"), number}});
        number += 5;
    }
}

void fill(Connection &connection, const QString &firstPassword)
{
    Connection::Transaction transaction(connection);
    connection.executeScript(sql::createSchema());
    Query query(connection, QStringLiteral("starter"));
    query.executeWith(sql::kInsertOpeningBalance,
                      {{QStringLiteral("date"), QDate::currentDate().toString(Qt::ISODate)},
                       {QStringLiteral("amount"), QStringLiteral("0")},
                       {QStringLiteral("remark"), QStringLiteral("记账开始时的余额")}});
    query.executeWith(sql::kInsertPassword, {{QStringLiteral("pwd"), hashPassword(firstPassword)}});
    int number = 0;
    for (const Notice &notice : kNotices)
        query.executeWith(sql::kInsertNotice,
                          {{QStringLiteral("number"), number++},
                           {QStringLiteral("caption"), QString::fromUtf8(notice.caption)},
                           {QStringLiteral("address"),
                            QString::fromLatin1(kHelp) + QString::fromLatin1(notice.page)}});
    insertCategories(query, QStringLiteral("支"), kExpenseCategories);
    insertCategories(query, QStringLiteral("收"), kIncomeCategories);
    transaction.commit();
}

} // namespace

void createLedger(const QString &path, const QString &firstPassword, const QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Error(QStringLiteral("不能新建账本文件 %1: %2").arg(path, file.errorString()));
    file.close();
    try {
        Connection connection(QStringLiteral("new ledger"));
        connection.openNew(path, key);
        fill(connection, firstPassword);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

} // namespace store
