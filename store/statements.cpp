#include "statements.h"

namespace store::sql {

// SQLCipher 3.4 defaults, written down because they are the file format:
// PBKDF2-HMAC-SHA1 with 64000 iterations, AES-256-CBC, HMAC-SHA1 per page.
// The page size is set on every open since 3.4 does not read it from the file.
QString cipherSettings()
{
    return QStringLiteral("PRAGMA cipher_page_size = 4096;"
                          "PRAGMA kdf_iter = 64000;");
}

// Every committed record survives a crash; another program may share the file.
QString connectionSettings()
{
    return QStringLiteral("PRAGMA synchronous = FULL;"
                          "PRAGMA foreign_keys = OFF;");
}

namespace {

// The summary tables hold, per period and direction, the sum of the amounts
// (null while no record of the group has an amount, as sum() gives it), the
// number of records and the number of those with an amount.
QString summaryTable(const QString &table, const QString &period)
{
    return QStringLiteral(R"SQL(
create table %1(
    %2 text not null,
    方向 text not null,
    金额 integer,
    笔数 integer not null,
    有金额笔数 integer not null,
    primary key(%2, 方向)
) without rowid;
)SQL").arg(table, period);
}

// Trigger statements that count the new record into its group, or take the
// old one out of its group (and drop a group left without records).
QString countIn(const QString &table, const QString &period, const QString &periodOf)
{
    return QStringLiteral(R"SQL(
    insert or ignore into %1 values(%3, ifnull(new.方向, ''), null, 0, 0);
    update %1 set 金额 = case when new.金额 is null then 金额 else ifnull(金额, 0) + new.金额 end,
                  笔数 = 笔数 + 1, 有金额笔数 = 有金额笔数 + (new.金额 is not null)
        where %2 = %3 and 方向 = ifnull(new.方向, '');
)SQL").arg(table, period, periodOf.arg(QStringLiteral("new")));
}

QString countOut(const QString &table, const QString &period, const QString &periodOf)
{
    return QStringLiteral(R"SQL(
    update %1 set 金额 = case when old.金额 is null then 金额 when 有金额笔数 = 1 then null
                            else 金额 - old.金额 end,
                  笔数 = 笔数 - 1, 有金额笔数 = 有金额笔数 - (old.金额 is not null)
        where %2 = %3 and 方向 = ifnull(old.方向, '');
    delete from %1 where %2 = %3 and 方向 = ifnull(old.方向, '') and 笔数 = 0;
)SQL").arg(table, period, periodOf.arg(QStringLiteral("old")));
}

QString summaryTriggers()
{
    const QString day = QStringLiteral("rihuizong"), month = QStringLiteral("yuehuizong");
    const QString dayKey = QStringLiteral("日期"), monthKey = QStringLiteral("月份");
    const QString dayOf = QStringLiteral("%1.日期"), monthOf = QStringLiteral("substr(%1.日期, 1, 7)");
    const QString in = countIn(day, dayKey, dayOf) + countIn(month, monthKey, monthOf);
    const QString out = countOut(day, dayKey, dayOf) + countOut(month, monthKey, monthOf);
    return QStringLiteral("create trigger shouzhi_added after insert on shouzhi begin%1end;\n"
                          "create trigger shouzhi_removed after delete on shouzhi begin%2end;\n"
                          "create trigger shouzhi_changed after update of 日期, 方向, 金额 on shouzhi begin%2%1end;\n")
        .arg(in, out);
}

} // namespace

// shouzhi is kept in date order (clustered on 日期, 编号) so that the list,
// the search and a period's breakdown read it in sequence. rihuizong and
// yuehuizong hold the day and month totals per direction; the triggers keep
// them exact inside the same transaction as every change of a record.
QString createSchema()
{
    return QStringLiteral(R"SQL(
create table shouzhi(
    编号 integer not null,
    日期 text not null,
    方向 text,
    项目 text,
    标记 text,
    金额 integer,
    备注 text,
    附注 text,
    primary key(日期, 编号)
) without rowid;
create unique index shouzhi_bianhao on shouzhi(编号);
create index shouzhi_xiangmu on shouzhi(项目, 日期);
)SQL") + summaryTable(QStringLiteral("rihuizong"), QStringLiteral("日期"))
        + QStringLiteral("create index rihuizong_fangxiang on rihuizong(方向, 日期, 金额);\n")
        + summaryTable(QStringLiteral("yuehuizong"), QStringLiteral("月份")) + summaryTriggers()
        + QStringLiteral(R"SQL(
create table fenlei(
    方向 text not null,
    分类 text not null,
    序号 integer not null default 99,
    unique(方向, 分类)
);
create index fenlei_xuhao on fenlei(方向, 序号);

create table chushijine(
    日期 text,
    初始金额 integer,
    备注信息 text
);

create table userpwd(
    pwd text
);

create table guanggao(
    序号 integer primary key,
    名称 text,
    网址 text
);

pragma user_version = 1;
)SQL");
}

const QString kInsertOpeningBalance = QStringLiteral(
    "insert into chushijine(日期,初始金额,备注信息) values(isodate(:date),money(:amount),:remark)");
const QString kInsertPassword = QStringLiteral("insert into userpwd(pwd) values(:pwd)");
const QString kInsertNotice = QStringLiteral(
    "insert into guanggao(序号,名称,网址) values(:number,:caption,:address)");
const QString kInsertCategory = QStringLiteral(
    "insert into fenlei(方向,分类,序号) values(:direction,:category,:number)");

// Within a date the newest entry comes first.
const QString kAllRecords = QStringLiteral("select * from shouzhi order by 日期 desc, 编号 desc");
// The keyword's own "%" and "_" keep their meaning.
const QString kSearchRemark = QStringLiteral(
    "select * from shouzhi where 备注 like '%' || :keyword || '%' order by 日期 desc, 编号 desc");
// A period is a day, month or year text as the totals show it; the records of
// the period are those whose date starts with it.
const QString kCategoryRecordsInPeriod = QStringLiteral(
    "select 日期,方向,项目,金额,备注 from shouzhi where (项目=:category) and (方向=:direction) and "
    "(日期 >= :period and 日期 < :period || '~') order by 日期 desc, 编号 desc");
const QString kInsertRecord = QStringLiteral(
    "insert into shouzhi(编号,日期,方向,项目,金额,备注) values("
    "(select ifnull(max(编号),0)+1 from shouzhi),isodate(:date),:direction,:category,"
    "money(:amount),:remark)");
const QString kAppendRecord = QStringLiteral(
    "insert into shouzhi(编号,日期,方向,项目,标记,金额,备注,附注) values("
    "(select ifnull(max(编号),0)+1 from shouzhi),:date,:direction,:category,'',:amount,:remark,'')");
const QString kAllRecordsUnordered = QStringLiteral("select * from shouzhi");
const QString kDeleteAllRecords = QStringLiteral("delete from shouzhi");

const QString kExpenseSince = QStringLiteral(
    "select sum(金额) as 支 from rihuizong where 方向='支' and 日期>isodate(:b)");
const QString kIncomeSince = QStringLiteral(
    "select sum(金额) as 收 from rihuizong where 方向='收' and 日期>isodate(:b)");

const QString kDayTotals = QStringLiteral(
    "select 日期 as 时间,方向,金额 as 收支金额 from rihuizong order by 日期 desc");
const QString kMonthTotals = QStringLiteral(
    "select 月份 as 时间,方向,金额 as 收支金额 from yuehuizong order by 月份 desc");
const QString kYearTotals = QStringLiteral(
    "select substr(月份,1,4) as 时间,方向,sum(金额) as 收支金额 from yuehuizong "
    "group by substr(月份,1,4),方向 order by substr(月份,1,4) desc");
const QString kCategoryBreakdown = QStringLiteral(
    "select 项目,sum(金额) as 总金额,cast(round(sum(金额)*100.0/money(:total)) as integer) as 所占百分,"
    "'%' as 比 from shouzhi where (方向=:direction) and (日期 >= :period and 日期 < :period || '~') "
    "group by 项目 order by (sum(金额)*100.0/money(:total))");

const QString kOpeningBalance = QStringLiteral("select * from chushijine");
const QString kUpdateOpeningBalance = QStringLiteral(
    "update chushijine set 日期=isodate(:date),初始金额=money(:amount),备注信息=:remark");

const QString kPasswords = QStringLiteral("SELECT * from userpwd");
const QString kUpdatePassword = QStringLiteral("update userpwd set pwd=:pwd");

const QString kCategoriesBySortNumber = QStringLiteral(
    "select * from fenlei where 方向=:direction ORDER BY 序号");
const QString kCategoriesOfDirection = QStringLiteral("select * from fenlei where 方向=:direction");
const QString kAddCategory = QStringLiteral(
    "insert into fenlei(方向,分类) values(:direction,:category)");
const QString kDeleteCategory = QStringLiteral(
    "delete from fenlei where 方向=:direction and 分类=:category");
const QString kAllCategoriesOrdered = QStringLiteral("select * from fenlei order by 方向,序号");
const QString kAllCategories = QStringLiteral("select * from fenlei");
const QStringList kUpdateSortNumber = {
    QStringLiteral("update fenlei set 序号=wholenumber(:number)"),
    QStringLiteral("where 方向=:direction and 分类=:category"),
};

const QString kNotice = QStringLiteral("select * from guanggao where 序号=:number");

const QString kKeyColumn = QStringLiteral("编号");

namespace {
QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}
} // namespace

QString deleteRowByKey(const QString &table)
{
    return QStringLiteral("delete from %1 where %2=:key").arg(quoted(table), quoted(kKeyColumn));
}

// Values arrive already converted to the column's type.
QString insertRow(const QString &table, const QStringList &columns)
{
    QStringList names, values;
    for (const QString &column : columns) {
        names << quoted(column);
        values << QStringLiteral("?");
    }
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(quoted(table), names.join(u','), values.join(u','));
}

// A new record takes the number after the largest.
QString nextKey(const QString &table)
{
    return QStringLiteral("select ifnull(max(%1),0)+1 from %2").arg(quoted(kKeyColumn), quoted(table));
}

bool isMoneyColumn(const QString &name)
{
    static const QStringList money = {
        QStringLiteral("金额"), QStringLiteral("初始金额"), QStringLiteral("支"),
        QStringLiteral("收"),   QStringLiteral("收支金额"), QStringLiteral("总金额"),
    };
    return money.contains(name);
}

bool isDateColumn(const QString &name) { return name == QStringLiteral("日期"); }

} // namespace store::sql
