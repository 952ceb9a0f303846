#pragma once
// Every SQL text of the program. Values always travel as bound parameters
// (":name"); nothing a user types ever becomes part of a statement's text.
#include <QString>
#include <QStringList>

namespace store::sql {

// --- Opening a ledger -------------------------------------------------------
QString cipherSettings();
QString connectionSettings();
// A backup is written under a temporary name and synced as a whole after the
// copy, so it needs neither a rollback journal nor syncs of its own.
QString backupTargetSettings();

// --- Schema of a new ledger -----------------------------------------------------
inline constexpr int kSchemaVersion = 3;
// The sort number of a category added without one.
inline constexpr int kDefaultSortNumber = 99;
QString createSchema();
// Bring a ledger of schema version 1 to version 2, and one of version 2 to
// version 3 (each run inside a transaction).
QString upgradeFromVersion1();
QString upgradeFromVersion2();
extern const QString kLedgerVersion;
extern const QString kLedgerTables;
// The columns of one of the ledger's tables in order, one row each with its
// name and declared type (columns name, type). table is one of the program's
// own table names, never a user's text: a pragma takes no bound values.
QString tableColumns(const QString &table);
extern const QString kInsertOpeningBalance;   // :date, :amount, :remark
extern const QString kInsertPassword;         // :pwd
extern const QString kInsertNotice;           // :number, :caption, :address
extern const QString kInsertCategory;         // :direction, :category, :number

// --- Backups ----------------------------------------------------------------------
extern const QString kIntegrityCheck;         // one row "ok" when the file is sound
extern const QString kRecordCountOfSummaries; // the number of records, from the month totals

// --- Records (shouzhi) ------------------------------------------------------------
extern const QString kAllRecords;             // newest first
extern const QString kSearchRemark;           // :keyword
extern const QString kCategoryRecordsInPeriod;// :category, :direction, :period
extern const QString kInsertRecord;           // :date, :direction, :category, :amount, :remark
// An imported record: values already converted (:amount in ten-thousandths); 标记 and 附注 empty.
extern const QString kAppendRecord;           // :date, :direction, :category, :amount, :remark
extern const QString kAllRecordsUnordered;    // import source and target
extern const QString kDeleteAllRecords;
// Around a bulk append inside one transaction: the per-record summary
// triggers are set aside, and the appended records counted in at the end.
extern const QString kSuspendSummaryTriggers;
extern const QString kResumeSummaryTriggers;
// The records of an older Jet ledger, held in memory while they are imported.
extern const QString kCreateOlderRecords;
extern const QString kInsertOlderRecord;      // :date, :direction, :category, :amount, :remark
extern const QString kCheckCellSizes;         // the reader child, on an older ledger
extern const QString kKindOfSchemaObject;     // :name; gives type

// --- Bill import ------------------------------------------------------------------
// The mapping remembered for a header row (:titles, its exact titles as a JSON array).
extern const QString kBillMapping;            // :titles; gives 映射
extern const QString kSaveBillMapping;        // :titles, :mapping
// The records a bill's rows may repeat: those dated :from to :to (ISO days, inclusive).
extern const QString kRecordsBetweenDays;     // :from, :to; gives day, 方向, 金额, 备注

// --- Balance summary (":b" is the start date text) ---------------------------------
extern const QString kExpenseSince;
extern const QString kIncomeSince;

// --- Statistics -----------------------------------------------------------------
extern const QString kDayTotals;
extern const QString kMonthTotals;
extern const QString kYearTotals;
extern const QString kCategoryBreakdown;      // :direction, :period, :total
// Income and expense of one day, month or year text.
extern const QString kPeriodTotals;           // :period
// A year's month totals per direction (month, direction, sum, records).
extern const QString kMonthTotalsOfYear;      // :year
// What the balance counts up to :end (a date text or a month or year prefix
// followed by "~"): the records after the opening date per direction, those
// before :from in one sum (month empty), the rest per month.
extern const QString kBalanceSumsBefore;      // :from, :end
// The year of the newest record (no row's value in an empty ledger).
extern const QString kNewestYear;

// --- Opening balance ------------------------------------------------------------
extern const QString kOpeningBalance;
extern const QString kUpdateOpeningBalance;   // :date, :amount, :remark

// --- Login password -------------------------------------------------------------
extern const QString kPasswords;
extern const QString kUpdatePassword;         // :pwd

// --- Categories -------------------------------------------------------------------
extern const QString kCategoriesBySortNumber; // :direction
extern const QString kCategoriesOfDirection;  // :direction
extern const QString kAddCategory;            // :direction, :category
extern const QString kDeleteCategory;         // :direction, :category
extern const QString kAllCategoriesOrdered;
extern const QString kAllCategories;
extern const QStringList kUpdateSortNumber;   // two lines: :number / :direction, :category

// --- Notices ----------------------------------------------------------------------
extern const QString kNotice;                 // :number

// --- Reading a result in windows ----------------------------------------------------
// The rows of a statement from a place on: :qlv_limit rows after skipping :qlv_skip.
// Only a select can be read in windows; any other statement (a pragma) is read whole.
bool readsInWindows(const QString &statement);
QString windowOf(const QString &statement);
QString countOf(const QString &statement);
// A list of records newest first entered at any place through the number of
// its records of each day, newest first, then the list from one day on
// (:day, :qlv_limit, :qlv_skip). The list of every record is counted by the
// month totals and takes its days from the day totals; a search counts its
// days as it scans.
struct DaySeek {
    QString count;
    QString perDay;
    QString fromDay;
};
// Null for a statement that cannot be entered so.
const DaySeek *daySeekOf(const QString &statement);
// The same rows in the opposite order, for a list of records newest first
// that no day seek enters (a period's records): the end of a long one is
// read from there. Empty for any other statement.
QString reversedOf(const QString &statement);
// A search reads every record to find its rows and count them: a query that
// reads in the background does so off the window's thread.
bool scansWholeLedger(const QString &statement);
// The number of rows before the record :qlv_key in a list of records newest
// first (no row when the ledger lacks it); empty for any other statement.
QString placeOf(const QString &statement);

// --- Writes through an open result -------------------------------------------------
// The key column that identifies a row for deletion, and what fills it on append.
extern const QString kKeyColumn;
QString deleteRowByKey(const QString &table);
// A row of a table without the key column: the first row equal in every column given.
QString deleteRowByValues(const QString &table, const QStringList &columns);
QString insertRow(const QString &table, const QStringList &columns);
QString nextKey(const QString &table);
// Every column of the row with key :key, as stored.
QString rowByKey(const QString &table);
// The key a row put back takes: :key while no row has it, else the largest plus one.
QString restoredKey(const QString &table);

// How a column's values are held: exact money, a ledger date, or as stored.
bool isMoneyColumn(const QString &name);
bool isDateColumn(const QString &name);

} // namespace store::sql
