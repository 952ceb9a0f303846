// The "更多设置" sub-page: the desktop shortcut and the ledger reset.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "backup.h"
#include "backups.h"
#include "datamodule.h"
#include "delayedprogress.h"
#include "dialogs.h"
#include "guard.h"
#include "shell.h"
#include "statements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

void TForm1::connectMorePage()
{
    for (ui::LinkLabel *link : {ui->Label15, ui->Label17})
        link->setFontColor(palette().color(QPalette::Highlight));
    connect(ui->Label15, &ui::LinkLabel::clicked, this, ui::guard([this] { Label15Click(ui->Label15); }));
    connect(ui->Label17, &ui::LinkLabel::clicked, this, ui::guard([this] { Label17Click(ui->Label17); }));
}

// The shortcut starts qlv from the program's folder, whatever this file is
// called, in the folder of the ledger in use, so that it opens the same ledger.
void TForm1::Label15Click(QObject *)
{
    const ui::DesktopLauncher launcher{
        QStringLiteral("Qelvo.desktop"),
        QStringLiteral("Qelvo"),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qlv")),
        QFileInfo(DataModule2->ADOConnection1.path()).absolutePath(),
        QStringLiteral("org.qelvo.Qelvo"),
    };
    QString reason;
    if (ui::writeDesktopLauncher(launcher, &reason))
        ui::showMessage(QStringLiteral("成功创建桌面快捷方式！"));
    else
        ui::showMessage(QStringLiteral("创建桌面快捷方式失败！") + (reason.isEmpty() ? QString() : u'\n' + reason));
}

// One statement, so every record goes or none does; the triggers empty the
// summary tables with it. It runs only after a whole copy of the ledger, in
// the same transaction. The engine's own text is not shown.
void TForm1::Label17Click(QObject *)
{
    const auto answer = ui::messageBox(QStringLiteral("警告"),
                                       QStringLiteral("确认初始化吗？初始化后将删除所有收支记录数据，且不可恢复！"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    try {
        app::DelayedProgress progress(app::backupProgressText());
        store::runAfterBackup(
            DataModule2->ADOConnection1, store::BackupReason::Reset,
            [] { DataModule2->ADOQuery_shouzhi.executeWith(store::sql::kDeleteAllRecords); }, progress.callback());
    } catch (const store::BackupFailed &failure) {
        ui::showMessage(store::stepNotTakenText(failure, QStringLiteral("初始化")));
        return;
    } catch (const std::exception &) {
        ui::showMessage(QStringLiteral("不能初始化系统!"));
        return;
    }
    ui::showMessage(QStringLiteral("你已成功初始化系统!"));
}
