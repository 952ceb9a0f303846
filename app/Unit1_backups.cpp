// The backup links of the "更多设置" sub-page: a copy of the ledger now, and
// the window that restores one.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "backupwindow.h"
#include "delayedprogress.h"
#include "backups.h"

#include "backup.h"
#include "datamodule.h"
#include "dialogs.h"
#include "guard.h"

#include <QDir>

void TForm1::connectBackupLinks()
{
    // Both links take the highlight colour and Label17's font, so they match the page's other
    // links.
    for (ui::LinkLabel *link : {ui->Label_beifen, ui->Label_huifu}) {
        link->setFontColor(palette().color(QPalette::Highlight));
        link->setFont(ui->Label17->font());
    }
    connect(ui->Label_beifen, &ui::LinkLabel::clicked, this,
            ui::guard([this] { Label_beifenClick(ui->Label_beifen); }));
    connect(ui->Label_huifu, &ui::LinkLabel::clicked, this, ui::guard([this] { Label_huifuClick(ui->Label_huifu); }));
}

void TForm1::Label_beifenClick(QObject *)
{
    try {
        // The copy reports through the delayed progress's callback. A BackupFailed is answered
        // here with a message; any other error leaves the handler.
        app::DelayedProgress progress(app::backupProgressText());
        const QString path =
            store::backUpLedger(DataModule2->ADOConnection1, store::BackupReason::Manual, progress.callback());
        ui::showMessage(QStringLiteral("已备份到 %1").arg(QDir::toNativeSeparators(path)));
    } catch (const store::BackupFailed &failure) {
        ui::showMessage(QStringLiteral("不能备份账本：%1。").arg(failure.text()));
    }
}

void TForm1::Label_huifuClick(QObject *)
{
    // One restore window at a time: WA_DeleteOnClose deletes it when it closes and the QPointer
    // then turns null, so the next click makes a new one. Otherwise the open window lists its
    // backups anew and comes to the front.
    if (!backupWindow_) {
        backupWindow_ = new BackupWindow(this);
        backupWindow_->setAttribute(Qt::WA_DeleteOnClose);
        connect(backupWindow_, &BackupWindow::restored, this, [this] { readPagesAfresh(); });
    }
    backupWindow_->listBackups();
    backupWindow_->show();
    backupWindow_->raise();
    backupWindow_->activateWindow();
}

void TForm1::readPagesAfresh()
{
    TDataModule2 *data = DataModule2;
    // Only queries that are already open are read again, so closed ones stay closed. The opening
    // amount's query is always reopened because loadOpeningBalance reads it next.
    for (store::Query *query : {&data->ADOQuery_chaxun, &data->ADOQuery_szfl, &data->ADOQuery_tongji,
                                &data->ADOQuery_bingtu, &data->ADOQuery_gg, &data->ADOQuery_flpx})
        if (query->isOpen())
            query->open();
    data->ADOQuery_chushijine.open();
    loadOpeningBalance();
}
