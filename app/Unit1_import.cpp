// The history import sub-page: copies the records of an older ledger file
// (an older Qelvo ledger or a Jet 4 database) into the ledger, all or none.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "backups.h"
#include "datamodule.h"
#include "delayedprogress.h"
#include "dialogs.h"
#include "guard.h"
#include "importcopy.h"
#include "olderledger.h"
#include "statements.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>

namespace {

const QString kOlderFileName = QStringLiteral("qlv.dll");

} // namespace

void TForm1::connectImportPage()
{
    OpenDialog1.title = QStringLiteral("请选择一个历史数据库（文件名qlv.dll）");
    OpenDialog1.filter = QStringLiteral("Qelvo数据库文件qlv.dll (*.dll)");
    ui->DBGrid4->setColumns({{QStringLiteral("日期"), QStringLiteral("日期")},
                             {QStringLiteral("方向"), QStringLiteral("方向")},
                             {QStringLiteral("项目"), QStringLiteral("项目")},
                             {QStringLiteral("金额"), QStringLiteral("金额")},
                             {QStringLiteral("备注"), QStringLiteral("备注")}});
    // The older file is only read, never changed.
    ui->DBGrid4->setReadOnly(true);
    setTabOrder(ui->Button23, ui->Button22);
    setTabOrder(ui->Button22, ui->DBGrid4);
    connect(ui->Button23, &QPushButton::clicked, this, ui::guard([this] { Button23Click(ui->Button23); }));
    connect(ui->Button22, &QPushButton::clicked, this, ui::guard([this] { Button22Click(ui->Button22); }));
}

// Only the name is tested here; the content is checked by the import.
void TForm1::Button23Click(QObject *)
{
    if (OpenDialog1.execute(this))
        ui->Label11->setText(QFileInfo(OpenDialog1.fileName()).absoluteFilePath());
    importPath_ = ui->Label11->text();
    const bool named = QFileInfo(OpenDialog1.fileName()).fileName() == kOlderFileName;
    if (!named)
        ui::showMessage(QStringLiteral("请正确选择历史数据！"));
    ui->Button22->setEnabled(named);
}

// All or nothing: a refused value or a cancel leaves the ledger as it was.
void TForm1::Button22Click(QObject *)
{
    if (!app::backUpBefore(store::BackupReason::Import, QStringLiteral("导入")))
        return;
    const auto dialog = app::cancellableProgress(QStringLiteral("正在导入历史数据……"), this);
    QProgressDialog &progress = *dialog;
    const store::KeepGoing keepGoing = app::keepGoingWith(progress);
    store::Query &older = DataModule2->ADOQuery_olddata;
    older.close();
    try {
        store::openOlderLedger(DataModule2->ADOConnection2, importPath_, keepGoing);
        ui->DBGrid4->setVisible(true);
        older.openWith(store::sql::kAllRecordsUnordered);
        ui->DBGrid4->setDataSource(&DataModule2->DataSource_olddata);
        older.first();
        progress.setMaximum(older.recordCount());
        // The ledger is written from here on, all or nothing.
        store::copyOlderRecords(older, DataModule2->ADOConnection1, keepGoing);
    } catch (const store::Cancelled &) {
        return;
    }
    progress.reset();
    ui::showMessage(QStringLiteral("恭喜你，已成功导入历史数据！"));
    ui->Button22->setEnabled(false);
    ui->DBGrid4->setVisible(false);
}
