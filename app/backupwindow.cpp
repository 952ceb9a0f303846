/*
 * Fills a table from store::listBackups for the open ledger, keeping each row's backup path in
 * paths_ at the same index, and restores the current row's backup after a warning. A row can only
 * be restored after listBackups has filled both the table and paths_. A successful restore emits
 * restored, then lists the backups again. A failed copy or a refused backup is reported and
 * returns without emitting.
 */
#include "backupwindow.h"
#include "ui_backupwindow.h"

#include "delayedprogress.h"

#include "datamodule.h"
#include "dialogs.h"
#include "guard.h"
#include "restore.h"

#include <QDir>
#include <QHeaderView>

namespace {

QString reasonText(const QString &reason)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("reset"), QStringLiteral("初始化之前")},   {QStringLiteral("import"), QStringLiteral("导入之前")},
        {QStringLiteral("upgrade"), QStringLiteral("升级之前")},   {QStringLiteral("restore"), QStringLiteral("恢复之前")},
        {QStringLiteral("manual"), QStringLiteral("手动备份")}};
    // A reason not in the table is shown as its raw text.
    return texts.value(reason, reason);
}

QString sizeText(qint64 bytes)
{
    constexpr qint64 kib = 1024, mib = 1024 * 1024;
    // Under 1 MiB, sizes round up to whole KB: 1 byte gives 1 KB, 1025 bytes 2 KB, 0 bytes 0 KB.
    // From 1 MiB up, one decimal is kept: 1572864 bytes give 1.5 MB.
    if (bytes < mib)
        return QStringLiteral("%1 KB").arg((bytes + kib - 1) / kib);
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / double(mib), 'f', 1));
}

QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

QString timeText(const QDateTime &time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace

BackupWindow::BackupWindow(QWidget *parent) : QDialog(parent), ui(new Ui::BackupWindow)
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    ui->backupList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ui->restoreButton, &QPushButton::clicked, this, ui::guard([this] { restoreButtonClick(ui->restoreButton); }));
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->backupList, &QTableWidget::itemSelectionChanged, this,
            [this] { ui->restoreButton->setEnabled(!ui->backupList->selectedItems().isEmpty()); });
    connect(ui->backupList, &QTableWidget::cellDoubleClicked, this,
            ui::guard([this] { restoreButtonClick(ui->backupList); }));
}

BackupWindow::~BackupWindow() { delete ui; }

void BackupWindow::listBackups()
{
    const QString ledger = DataModule2->ADOConnection1.path();
    ui->folderLabel->setText(QStringLiteral("备份文件夹：%1").arg(QDir::toNativeSeparators(store::backupFolderOf(ledger))));
    const QList<store::BackupEntry> entries = store::listBackups(ledger, DataModule2->ADOConnection1.key());
    QTableWidget *list = ui->backupList;
    // clearContents keeps the headers, and setRowCount then fits the table to the entries.
    list->clearContents();
    list->setRowCount(int(entries.size()));
    // paths_ is rebuilt in step with the rows, so paths_[row] is the file behind table row row.
    paths_.clear();
    for (int row = 0; row < entries.size(); ++row) {
        const store::BackupEntry &entry = entries[row];
        paths_ << entry.path;
        list->setItem(row, 0, cell(timeText(entry.name.time)));
        list->setItem(row, 1, cell(reasonText(entry.name.reason)));
        // A negative record count means the backup could not be read.
        list->setItem(row, 2, cell(entry.records < 0 ? QStringLiteral("无法读取") : QString::number(entry.records),
                                   Qt::AlignRight));
        list->setItem(row, 3, cell(sizeText(entry.size), Qt::AlignRight));
    }
    // Disabled first; selecting the first row re-enables it through itemSelectionChanged when that
    // changes the selection.
    ui->restoreButton->setEnabled(false);
    if (!entries.isEmpty())
        list->selectRow(0);
}

void BackupWindow::restoreButtonClick(QObject *)
{
    const int row = ui->backupList->currentRow();
    // Nothing happens without a current row or when the row has no path.
    if (row < 0 || row >= paths_.size())
        return;
    // The time text is read once for both the warning and the final message.
    const QString time = ui->backupList->item(row, 0)->text();
    const auto answer = ui::messageBox(
        QStringLiteral("警告"),
        QStringLiteral("确认用 %1 的备份替换当前账本吗？当前账本会先备份一份（恢复之前）。").arg(time),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    try {
        app::DelayedProgress progress(QStringLiteral("正在从备份恢复账本，请稍候……"));
        store::restoreBackup(DataModule2->ADOConnection1, paths_[row], progress.callback());
    } catch (const store::BackupFailed &failure) {
        ui::showMessage(store::stepNotTakenText(failure, QStringLiteral("恢复")));
        return;
    } catch (const store::Error &refusal) {
        ui::showMessage(QStringLiteral("不能从这个备份恢复：%1。账本没有改变。").arg(refusal.text()));
        return;
    }
    // Emitted before relisting so the pages read the replaced ledger.
    emit restored();
    listBackups();
    ui::showMessage(QStringLiteral("已从 %1 的备份恢复账本。").arg(time));
}
