#include "statements.h"
#include "money.h"

#include <QRegularExpression>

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
    // The page cache holds the summary tables' working set (a few MB even
    // at millions of records) besides the pages of the list in view.
    return QStringLiteral("PRAGMA synchronous = FULL;"
                          "PRAGMA foreign_keys = OFF;"
                          "PRAGMA cache_size = -16384;");
}

QString backupTargetSettings()
{
    return QStringLiteral("PRAGMA journal_mode = OFF;"
                          "PRAGMA synchronous = OFF;");
}

namespace {

// A summary table: its key columns and, for each, the expression that gives
// a record's key ("%1" stands for the record: new, old or shouzhi).
struct Summary {
    QString table;
    QStringList keys;
    QStringList keyOf;

    QString keysOf(const QString &record) const
    {
        QStringList values;
        for (const QString &expression : keyOf)
            values << expression.arg(record);
        return values.join(u',');
    }
    QString matching(const QString &record) const
    {
        QStringList terms;
        for (qsizetype i = 0; i < keys.size(); ++i)
            terms << QStringLiteral("%1 = %2").arg(keys[i], keyOf[i].arg(record));
        return terms.join(QStringLiteral(" and "));
    }
};

const Summary &daySummary()
{
    static const Summary s{QStringLiteral("rihuizong"), {QStringLiteral("日期"), QStringLiteral("方向")},
                           {QStringLiteral("%1.日期"), QStringLiteral("ifnull(%1.方向, '')")}};
    return s;
}

const Summary &monthSummary()
{
    static const Summary s{QStringLiteral("yuehuizong"), {QStringLiteral("月份"), QStringLiteral("方向")},
                           {QStringLiteral("substr(%1.日期, 1, 7)"), QStringLiteral("ifnull(%1.方向, '')")}};
    return s;
}

const Summary &categorySummary()
{
    static const Summary s{
        QStringLiteral("leibiehuizong"),
        {QStringLiteral("月份"), QStringLiteral("方向"), QStringLiteral("项目")},
        {QStringLiteral("substr(%1.日期, 1, 7)"), QStringLiteral("ifnull(%1.方向, '')"),
         QStringLiteral("ifnull(%1.项目, '')")}};
    return s;
}

const QList<const Summary *> &summaries()
{
    static const QList<const Summary *> all{&daySummary(), &monthSummary(), &categorySummary()};
    return all;
}

// The largest total in ten-thousandths either way (2^63 - 1).
const QString kLargestUnits = QStringLiteral("9223372036854775807");

// The summary tables hold, per group, the sum of the amounts (null while no
// record of the group has an amount, as sum() gives it), the number of
// records and the number of those with an amount. A sum is always an exact
// integer: SQLite turns an overflowing "+" into a floating-point value, which
// the check refuses.
QString summaryTable(const Summary &summary)
{
    QStringList keyColumns;
    for (const QString &key : summary.keys)
        keyColumns << QStringLiteral("    %1 text not null,").arg(key);
    return QStringLiteral(R"SQL(
create table %1(
%2
    金额 integer check (金额 is null or typeof(金额) = 'integer'),
    笔数 integer not null,
    有金额笔数 integer not null,
    primary key(%3)
) without rowid;
)SQL").arg(summary.table, keyColumns.join(u'\n'), summary.keys.join(u','));
}

QString summaryTables()
{
    return summaryTable(daySummary())
        + QStringLiteral("create index rihuizong_fangxiang on rihuizong(方向, 日期, 金额);\n")
        + summaryTable(monthSummary()) + summaryTable(categorySummary());
}

// Trigger programs may use only SQLite's own functions: other programs
// (the stock sqlcipher shell) write the same file without ours.
QString refuseWhen(const QString &condition)
{
    return QStringLiteral("    select raise(abort, '%1') where %2;\n")
        .arg(totalOutOfRangeText() + QStringLiteral("，记录没有保存"), condition);
}

// Refuses a change whose amount (sign "+" or "-" of record's 金额) would
// carry a total out of range: every summary row it touches, the year totals
// read from the month rows and the balance's sum after the opening date. The
// range is symmetric, so -2^63 is out of it; SQLite gives an overflowing "+"
// as a floating-point value beyond either end.
QString overflowChecks(const QString &record, const QString &sign)
{
    const auto leaves = [&](const QString &total) {
        return QStringLiteral("%1 %2 %3.金额 not between -%4 and %4").arg(total, sign, record, kLargestUnits);
    };
    QString checks;
    for (const Summary *summary : summaries())
        checks += refuseWhen(leaves(QStringLiteral("ifnull((select 金额 from %1 where %2), 0)")
                                        .arg(summary->table, summary->matching(record))));
    const QString year = QStringLiteral("月份 >= substr(%1.日期, 1, 4) and 月份 < substr(%1.日期, 1, 4) || '~' "
                                        "and 方向 = ifnull(%1.方向, '')").arg(record);
    checks += refuseWhen(leaves(QStringLiteral("(select ifnull(sum(金额), 0) from yuehuizong where %1)").arg(year)));
    checks += refuseWhen(leaves(QStringLiteral("(select ifnull(sum(金额), 0) from leibiehuizong where %1 "
                                               "and 项目 = ifnull(%2.项目, ''))").arg(year, record)));
    // The balance's sum: whole months after the opening month, then the
    // opening month's days after the opening date (a few hundred rows).
    const QString opening = QStringLiteral("(select 日期 from chushijine)");
    const QString direction = QStringLiteral("方向 = ifnull(%1.方向, '')").arg(record);
    const QString balance = QStringLiteral(
        "((select ifnull(sum(金额), 0) from yuehuizong where %1 and 月份 > substr(%2, 1, 7)) + "
        "(select ifnull(sum(金额), 0) from rihuizong where %1 and 日期 > %2 and 日期 < substr(%2, 1, 7) || '~'))")
        .arg(direction, opening);
    checks += refuseWhen(QStringLiteral("%1.日期 > %2 and ").arg(record, opening) + leaves(balance));
    return checks;
}

// Trigger statements that count the new record into its group, or take the
// old one out of its group (and drop a group left without records).
QString countIn(const Summary &summary)
{
    return QStringLiteral(R"SQL(
    insert or ignore into %1 values(%3, null, 0, 0);
    update %1 set 金额 = case when new.金额 is null then 金额 else ifnull(金额, 0) + new.金额 end,
                  笔数 = 笔数 + 1, 有金额笔数 = 有金额笔数 + (new.金额 is not null)
        where %2;
)SQL").arg(summary.table, summary.matching(QStringLiteral("new")), summary.keysOf(QStringLiteral("new")));
}

QString countOut(const Summary &summary)
{
    return QStringLiteral(R"SQL(
    update %1 set 金额 = case when old.金额 is null then 金额 when 有金额笔数 = 1 then null
                            else 金额 - old.金额 end,
                  笔数 = 笔数 - 1, 有金额笔数 = 有金额笔数 - (old.金额 is not null)
        where %2;
    delete from %1 where %2 and 笔数 = 0;
)SQL").arg(summary.table, summary.matching(QStringLiteral("old")));
}

QString recordAddedTrigger()
{
    QString in = overflowChecks(QStringLiteral("new"), QStringLiteral("+"));
    for (const Summary *summary : summaries())
        in += countIn(*summary);
    return QStringLiteral("create trigger shouzhi_added after insert on shouzhi begin\n%1end;\n").arg(in);
}

QString recordRemovedTrigger()
{
    QString out = overflowChecks(QStringLiteral("old"), QStringLiteral("-"));
    for (const Summary *summary : summaries())
        out += countOut(*summary);
    return QStringLiteral("create trigger shouzhi_removed after delete on shouzhi begin\n%1end;\n").arg(out);
}

QString recordChangedTrigger()
{
    QString out = overflowChecks(QStringLiteral("old"), QStringLiteral("-"));
    QString in = overflowChecks(QStringLiteral("new"), QStringLiteral("+"));
    for (const Summary *summary : summaries()) {
        out += countOut(*summary);
        in += countIn(*summary);
    }
    return QStringLiteral("create trigger shouzhi_changed after update of 日期, 方向, 项目, 金额 on shouzhi "
                          "begin\n%1%2end;\n").arg(out, in);
}

QString summaryTriggers() { return recordAddedTrigger() + recordRemovedTrigger() + recordChangedTrigger(); }

QString dropSummaryTriggers()
{
    return QStringLiteral("drop trigger if exists shouzhi_added;\n"
                          "drop trigger if exists shouzhi_removed;\n"
                          "drop trigger if exists shouzhi_changed;\n");
}

// Counts the records that filter selects into the summaries in one pass per
// table. An overflowing sum fails here (sum() raises, "+" gives a real that
// the tables' check refuses).
QString mergeIntoSummaries(const QString &filter)
{
    QString merge;
    for (const Summary *summary : summaries()) {
        QStringList groupKeys, groupNames, keyNames, joins;
        for (qsizetype i = 0; i < summary->keys.size(); ++i) {
            const QString name = QStringLiteral("k%1").arg(i);
            groupKeys << QStringLiteral("%1 as %2").arg(summary->keyOf[i].arg(QStringLiteral("shouzhi")), name);
            groupNames << name;
            keyNames << QStringLiteral("g.") + name;
            joins << QStringLiteral("t.%1 = g.%2").arg(summary->keys[i], name);
        }
        merge += QStringLiteral(R"SQL(
insert or replace into %1
    select %2,
           case when g.s is null then t.金额 when t.金额 is null then g.s else t.金额 + g.s end,
           ifnull(t.笔数, 0) + g.n, ifnull(t.有金额笔数, 0) + g.m
    from (select %3, sum(金额) as s, count(*) as n, count(金额) as m from shouzhi %4 group by %5) as g
    left join %1 as t on %6;
)SQL").arg(summary->table, keyNames.join(u','), groupKeys.join(u','), filter,
           groupNames.join(u','),
           joins.join(QStringLiteral(" and ")));
    }
    // Year totals and the balance's sums are read with sum(), which raises
    // when they leave the range; abs() raises on -2^63, the one total that
    // sum() and "+" leave as an integer although it is out of range.
    for (const Summary *summary : summaries())
        merge += QStringLiteral("select abs(min(金额)) from %1;\n").arg(summary->table);
    return merge + QStringLiteral(R"SQL(
select abs(sum(金额)) from yuehuizong group by substr(月份, 1, 4), 方向;
select abs(sum(金额)) from leibiehuizong group by substr(月份, 1, 4), 方向, 项目;
select abs(sum(金额)) from rihuizong where 日期 > (select 日期 from chushijine) group by 方向;
)SQL");
}

// fenlei refuses a name that is empty once characters of code 32 or below
// are trimmed, and keeps sort numbers as whole numbers.
QString isNamed(const QString &column)
{
    QStringList codes;
    for (int code = 1; code <= 32; ++code)
        codes << QString::number(code);
    return QStringLiteral("length(trim(%1, char(%2))) > 0").arg(column, codes.join(u','));
}

QString categoryTable(const QString &name)
{
    return QStringLiteral(R"SQL(
create table %1(
    方向 text not null,
    分类 text not null check (%2),
    序号 integer not null default %3 check (typeof(序号) = 'integer'),
    unique(方向, 分类)
);
)SQL").arg(name, isNamed(QStringLiteral("分类")), QString::number(kDefaultSortNumber));
}

QString categoryIndex() { return QStringLiteral("create index fenlei_xuhao on fenlei(方向, 序号);\n"); }

// The detail window filters a category's records by direction and period.
QString detailIndex() { return QStringLiteral("create index shouzhi_xiangmu_fangxiang on shouzhi(项目, 方向, 日期);\n"); }

// The column mapping of a bill import, remembered per header row (its exact
// titles) so that the next bill of the same kind needs no choices.
QString billMappingTable()
{
    return QStringLiteral(R"SQL(
create table zhangdanyingshe(
    标题 text primary key,
    映射 text not null
);
)SQL");
}

QString setVersion(int version) { return QStringLiteral("pragma user_version = %1;\n").arg(version); }

} // namespace

// shouzhi is kept in date order (clustered on 日期, 编号) so that the list,
// the search and a period's breakdown read it in sequence. rihuizong,
// yuehuizong and leibiehuizong hold the day, month and month-per-category
// totals per direction; the triggers keep them exact inside the same
// transaction as every change of a record.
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
)SQL") + detailIndex() + summaryTables() + summaryTriggers() + categoryTable(QStringLiteral("fenlei")) + categoryIndex()
        + billMappingTable()
        + QStringLiteral(R"SQL(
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
)SQL") + setVersion(kSchemaVersion);
}

// Version 1 had no category totals, summary tables without the integer check
// and fenlei without its checks. Every category is kept: a sort number that
// is no whole number takes the default, and a blank name (which the entry
// page would offer as an empty choice) is named "未命名分类" and its row number.
QString upgradeFromVersion1()
{
    return dropSummaryTriggers()
        + QStringLiteral("drop table rihuizong;\ndrop table yuehuizong;\n") + summaryTables()
        + mergeIntoSummaries(QString()) + summaryTriggers() + categoryTable(QStringLiteral("fenlei_v2"))
        + QStringLiteral(R"SQL(
insert into fenlei_v2(方向, 分类, 序号)
    select 方向, case when %2 then 分类 else '未命名分类' || rowid end,
           case when typeof(序号) = 'integer' then 序号 else %1 end from fenlei;
drop table fenlei;
alter table fenlei_v2 rename to fenlei;
)SQL").arg(QString::number(kDefaultSortNumber), isNamed(QStringLiteral("分类"))) + categoryIndex()
        + setVersion(2);
}

// Version 2 had the detail window's index without the direction and no
// remembered bill mappings.
QString upgradeFromVersion2()
{
    return QStringLiteral("drop index if exists shouzhi_xiangmu;\n") + detailIndex() + billMappingTable()
        + setVersion(3);
}

const QString kLedgerVersion = QStringLiteral("pragma user_version");
const QString kLedgerTables = QStringLiteral("select name from sqlite_master where type = 'table'");
QString tableColumns(const QString &table) { return QStringLiteral("pragma table_info(\"%1\")").arg(table); }

const QString kIntegrityCheck = QStringLiteral("pragma integrity_check");
const QString kRecordCountOfSummaries = QStringLiteral("select ifnull(sum(笔数), 0) from yuehuizong");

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
static const QString kCategoryInPeriod = QStringLiteral(
    "from shouzhi where (项目=:category) and (方向=:direction) and (日期 >= :period and 日期 < :period || '~')");
const QString kCategoryRecordsInPeriod =
    QStringLiteral("select 日期,方向,项目,金额,备注 ") + kCategoryInPeriod + QStringLiteral(" order by 日期 desc, 编号 desc");
// Counted from the detail window's index alone: a count over the list itself
// would read the amount and remark of every row from the table.
static const QString kCategoryRecordsInPeriodCount = QStringLiteral("select count(*) ") + kCategoryInPeriod;
const QString kInsertRecord = QStringLiteral(
    "insert into shouzhi(编号,日期,方向,项目,金额,备注) values("
    "(select ifnull(max(编号),0)+1 from shouzhi),isodate(:date),:direction,:category,"
    "money(:amount),:remark)");
const QString kAppendRecord = QStringLiteral(
    "insert into shouzhi(编号,日期,方向,项目,标记,金额,备注,附注) values("
    "(select ifnull(max(编号),0)+1 from shouzhi),:date,:direction,:category,'',:amount,:remark,'')");
const QString kBillMapping = QStringLiteral("select 映射 from zhangdanyingshe where 标题=:titles");
const QString kSaveBillMapping = QStringLiteral(
    "insert or replace into zhangdanyingshe(标题,映射) values(:titles,:mapping)");
// A day's records carry a time after the date; ":to" plus a character after
// the blank takes them in.
const QString kRecordsBetweenDays = QStringLiteral(
    "select substr(日期,1,10) as day,方向,金额,备注 from shouzhi where 日期>=:from and 日期<:to||'~'");
const QString kAllRecordsUnordered = QStringLiteral("select * from shouzhi");
// Emptying the ledger empties the summaries in bulk; the per-record trigger
// stays away meanwhile, since SQLite empties a table without triggers at once.
const QString kDeleteAllRecords = QStringLiteral("drop trigger shouzhi_removed;\n"
                                                 "delete from shouzhi;\n"
                                                 "delete from rihuizong;\n"
                                                 "delete from yuehuizong;\n"
                                                 "delete from leibiehuizong;\n")
    + recordRemovedTrigger();

// Appending in bulk counts the new records (those numbered above the largest
// number before the append, kept in temp.bulk_first) into the summaries at
// commit, instead of one trigger run per record.
// The temp table stays for the connection's life: a table cannot be dropped
// while another statement of the connection reads.
const QString kSuspendSummaryTriggers =
    QStringLiteral("create temp table if not exists bulk_first(k integer);\n"
                   "delete from temp.bulk_first;\n"
                   "insert into temp.bulk_first select ifnull(max(编号), 0) from shouzhi;\n")
    + dropSummaryTriggers();
const QString kResumeSummaryTriggers =
    mergeIntoSummaries(QStringLiteral("where 编号 > (select k from temp.bulk_first)")) + summaryTriggers();
const QString kCreateOlderRecords =
    QStringLiteral("create table shouzhi(日期 text, 方向 text, 项目 text, 金额, 备注 text)");
const QString kInsertOlderRecord = QStringLiteral(
    "insert into shouzhi(日期,方向,项目,金额,备注) values(:date,:direction,:category,:amount,:remark)");
const QString kCheckCellSizes = QStringLiteral("pragma cell_size_check=on");
const QString kKindOfSchemaObject = QStringLiteral("select type from sqlite_master where name=:name");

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
// A month or year line reads the category totals (at most 12 rows per
// category); a day line reads that day's records.
const QString kCategoryBreakdown = QStringLiteral(
    "select 项目,sum(金额) as 总金额,cast(round(sum(金额)*100.0/money(:total)) as integer) as 所占百分,"
    "'%' as 比 from ("
    "select 项目,金额 from leibiehuizong where length(:period) <= 7 and (方向=:direction) and "
    "(月份 >= :period and 月份 < :period || '~') "
    "union all "
    "select 项目,金额 from shouzhi where length(:period) > 7 and (方向=:direction) and "
    "(日期 >= :period and 日期 < :period || '~')) "
    "group by 项目 order by (sum(金额)*100.0/money(:total))");

// A month or year reads the month totals, a day the day totals.
const QString kPeriodTotals = QStringLiteral(
    "select 方向,sum(金额) as 金额 from ("
    "select 方向,金额 from yuehuizong where length(:period) <= 7 and "
    "(月份 >= :period and 月份 < :period || '~') "
    "union all "
    "select 方向,金额 from rihuizong where length(:period) > 7 and "
    "(日期 >= :period and 日期 < :period || '~')) "
    "group by 方向");
const QString kMonthTotalsOfYear = QStringLiteral(
    "select 月份,方向,金额,笔数 from yuehuizong where 月份 >= :year and 月份 < :year || '~' order by 月份");
// The balance summary's own rule (kExpenseSince, kIncomeSince): records dated
// on the opening date belong to the opening amount. Whole months come from
// the month totals; only the opening month and a month that :end cuts (a
// day's end) are summed from their days, so the cost does not grow with the
// ledger's age. Dates before :from make one group (month text empty).
const QString kBalanceSumsBefore = QStringLiteral(
    "select case when m < :from then '' else m end as 月份,方向,sum(s) as 金额 from ("
    "select 月份 as m,方向,金额 as s from yuehuizong where 方向 in ('收','支') "
    "and 月份 > substr((select 日期 from chushijine),1,7) and 月份 || '~' <= :end "
    "union all "
    "select substr(日期,1,7),方向,金额 from rihuizong where 方向 in ('收','支') "
    "and 日期 > (select 日期 from chushijine) and 日期 < :end "
    "and 日期 < substr((select 日期 from chushijine),1,7) || '~' "
    "union all "
    "select substr(日期,1,7),方向,金额 from rihuizong where 方向 in ('收','支') "
    "and substr(:end,1,7) || '~' > :end and 日期 >= substr(:end,1,7) and 日期 < :end "
    "and 日期 >= substr((select 日期 from chushijine),1,7) || '~') "
    "group by 1,方向");
const QString kNewestYear = QStringLiteral("select max(substr(月份,1,4)) as 年 from yuehuizong");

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

bool readsInWindows(const QString &statement)
{
    return statement.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive);
}

QString windowOf(const QString &statement)
{
    return QStringLiteral("select * from (\n%1\n) limit :qlv_limit offset :qlv_skip").arg(statement);
}

// The order of the rows does not change their number, and a subquery that
// keeps its order by is not merged into the count: the engine would then read
// every row from the table where an index alone can count them.
QString countOf(const QString &statement)
{
    static const QRegularExpression trailingOrder(QStringLiteral("\\s+order\\s+by\\s+(?:(?!\\blimit\\b)[^()'\"])*$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (statement == kCategoryRecordsInPeriod)
        return kCategoryRecordsInPeriodCount;
    QString unordered = statement;
    unordered.remove(trailingOrder);
    return QStringLiteral("select count(*) from (\n%1\n)").arg(unordered);
}

const DaySeek *daySeekOf(const QString &statement)
{
    static const DaySeek allRecords = {
        QStringLiteral("select ifnull(sum(笔数),0) from yuehuizong"),
        QStringLiteral("select 日期,sum(笔数) from rihuizong group by 日期 order by 日期 desc"),
        QStringLiteral("select * from shouzhi where 日期 <= :day order by 日期 desc, 编号 desc "
                       "limit :qlv_limit offset :qlv_skip"),
    };
    static const QString remarkHolds = QStringLiteral("备注 like '%' || :keyword || '%'");
    static const DaySeek search = {
        QStringLiteral("select count(*) from shouzhi where ") + remarkHolds,
        QStringLiteral("select 日期,count(*) from shouzhi where ") + remarkHolds
            + QStringLiteral(" group by 日期 order by 日期 desc"),
        QStringLiteral("select * from shouzhi where 日期 <= :day and ") + remarkHolds
            + QStringLiteral(" order by 日期 desc, 编号 desc limit :qlv_limit offset :qlv_skip"),
    };
    if (statement == kAllRecords)
        return &allRecords;
    return statement == kSearchRemark ? &search : nullptr;
}

QString reversedOf(const QString &statement)
{
    static const QString newestFirst = QStringLiteral(" order by 日期 desc, 编号 desc");
    if (statement != kCategoryRecordsInPeriod || !statement.endsWith(newestFirst))
        return {};
    return statement.chopped(newestFirst.size()) + QStringLiteral(" order by 日期, 编号");
}

bool scansWholeLedger(const QString &statement) { return statement == kSearchRemark; }

// The list of every record counts the earlier days by the day totals; a
// search counts its own rows that come before the record.
QString placeOf(const QString &statement)
{
    if (statement == kAllRecords)
        return QStringLiteral(
            "select (select ifnull(sum(笔数),0) from rihuizong where 日期 > r.日期)"
            " + (select count(*) from shouzhi where 日期 = r.日期 and 编号 > r.编号)"
            " from shouzhi r where 编号 = :qlv_key");
    if (statement == kSearchRemark)
        return QStringLiteral(
                   "select count(*) from (\n%1\n) s, (select 日期 from shouzhi where 编号 = :qlv_key) r"
                   " where s.日期 > r.日期 or (s.日期 = r.日期 and s.编号 > :qlv_key)")
            .arg(statement);
    return {};
}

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

QString deleteRowByValues(const QString &table, const QStringList &columns)
{
    QStringList equal;
    for (const QString &column : columns)
        equal << quoted(column) + QStringLiteral(" is ?");
    return QStringLiteral("delete from %1 where rowid = (select rowid from %1 where %2 limit 1)")
        .arg(quoted(table), equal.join(QStringLiteral(" and ")));
}

// Values arrive already converted to the column's type, bound by position
// or by the names :v1, :v2, ...
QString insertRow(const QString &table, const QStringList &columns)
{
    QStringList names, values;
    for (const QString &column : columns) {
        names << quoted(column);
        values << QStringLiteral(":v%1").arg(values.size() + 1);
    }
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(quoted(table), names.join(u','), values.join(u','));
}

// A new record takes the number after the largest.
QString nextKey(const QString &table)
{
    return QStringLiteral("select ifnull(max(%1),0)+1 from %2").arg(quoted(kKeyColumn), quoted(table));
}

QString rowByKey(const QString &table)
{
    return QStringLiteral("select * from %1 where %2=:key").arg(quoted(table), quoted(kKeyColumn));
}

QString restoredKey(const QString &table)
{
    return QStringLiteral("select case when exists(select 1 from %1 where %2=:key) then (%3) else :key end")
        .arg(quoted(table), quoted(kKeyColumn), nextKey(table));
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
