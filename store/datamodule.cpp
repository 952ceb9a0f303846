#include "datamodule.h"
#include "backup.h"
#include "settings.h"
#include "statements.h"

TDataModule2 *DataModule2 = nullptr;

TDataModule2::TDataModule2(QObject *parent, const store::Progress &progress) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule2"));
    ADOQuery_chaxun.addSql(store::sql::kAllRecords);
    // A search of a large ledger never holds the window.
    ADOQuery_chaxun.setReadsInBackground(true);
    ADOQuery_admin.addSql(QString());
    ADOQuery_tongji.addSql(QString());
    ADOQuery_olddata.addSql(store::sql::kAllRecordsUnordered);
    ADOQuery_chushijine.addSql(store::sql::kOpeningBalance);
    ADOQuery_flpx.addSql(store::sql::kAllCategories);

    ADOConnection1.open(QString::fromLatin1(store::kLedgerFileName), store::databasePassword());
    // An upgrade rewrites the tables: it runs only on a whole copy of the ledger as it was.
    try {
        if (store::upgradeNeeded(ADOConnection1))
            store::backUpLedger(ADOConnection1, store::BackupReason::Upgrade, progress);
    } catch (const store::BackupFailed &failure) {
        throw store::Error(store::stepNotTakenText(failure, QStringLiteral("账本升级")));
    }
    store::bringLedgerUpToDate(ADOConnection1, progress);
    ADOQuery_chaxun.open();
    ADOQuery_chushijine.open();
    DataModule2 = this;
}

TDataModule2::~TDataModule2()
{
    if (DataModule2 == this)
        DataModule2 = nullptr;
}
