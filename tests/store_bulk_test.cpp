// Appending many records at once: all of them or none, summaries exact.
#include "bulk.h"
#include "store_fixture.h"

class StoreBulkTest : public QObject {
    Q_OBJECT

private slots:
    void appendsEveryRecordAndKeepsTotals()
    {
        storetest::LedgerCopy ledger;
        {
            // The appender lives in its own block and is committed before the block ends, so the
            // ledger is read only after it is gone; the other test leaves its block without commit
            // and expects nothing stored.
            store::BulkAppend bulk(ledger.connection);
            bulk.add(QStringLiteral("2024-03-07"), QStringLiteral("支"), QStringLiteral("餐饮"),
                     QStringLiteral("12.5"), QStringLiteral("午饭"));
            // The date "2024/3/8" is expected back as "2024-03-08": slashes and unpadded month and
            // day are stored in dash form.
            bulk.add(QStringLiteral("2024/3/8"), QStringLiteral("收"), QStringLiteral("工资"),
                     QStringLiteral("8000"), QString());
            // An empty amount stays empty and the time part of the date is kept; this record adds
            // nothing to the 支 total for March, which stays at 12.5.
            bulk.add(QStringLiteral("2024-03-07 08:30:00"), QStringLiteral("支"), QStringLiteral("交通"),
                     QString(), QStringLiteral("无金额"));
            QCOMPARE(bulk.count(), 3);
            bulk.commit();
        }
        QCOMPARE(ledger.rows(QStringLiteral("select 日期,方向,项目,标记,金额,备注,附注 from shouzhi order by 编号")),
                 (QList<QStringList>{
                     {"2024-03-07", "支", "餐饮", "", "12.5", "午饭", ""},
                     {"2024-03-08", "收", "工资", "", "8000", "", ""},
                     {"2024-03-07 08:30:00", "支", "交通", "", "", "无金额", ""},
                 }));
        QList<QStringList> months = ledger.rows(store::sql::kMonthTotals);
        // Sorted so the comparison does not depend on the order in which the month totals come
        // back.
        std::sort(months.begin(), months.end());
        QCOMPARE(months, (QList<QStringList>{{"2024-03", "支", "12.5"}, {"2024-03", "收", "8000"}}));
    }

    void refusedValueLeavesNothing()
    {
        storetest::LedgerCopy ledger;
        {
            // No commit in this block: even the first, valid record must be gone once the block
            // ends.
            store::BulkAppend bulk(ledger.connection);
            bulk.add(QStringLiteral("2024-03-07"), QStringLiteral("支"), QStringLiteral("餐饮"),
                     QStringLiteral("1"), QString());
            // The bad amount is refused by add itself, before any commit is attempted.
            QVERIFY_THROWS_EXCEPTION(store::Error, bulk.add(QStringLiteral("2024-03-08"), QStringLiteral("支"),
                                                            QStringLiteral("餐饮"), QStringLiteral("1.2.3"),
                                                            QString()));
            QVERIFY_THROWS_EXCEPTION(store::Error, bulk.add(QStringLiteral("no date"), QStringLiteral("支"),
                                                            QStringLiteral("餐饮"), QStringLiteral("1"),
                                                            QString()));
        }
        QCOMPARE(ledger.recordCount(), 0);
        QVERIFY(ledger.rows(store::sql::kMonthTotals).isEmpty());
    }
};

QTEST_GUILESS_MAIN(StoreBulkTest)
#include "store_bulk_test.moc"
