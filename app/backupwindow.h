#pragma once
#include <QDialog>

namespace Ui {
class BackupWindow;
}

// Lists every backup of the ledger, newest first (time, reason, record count,
// file size), and restores the chosen one after a confirmation.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    explicit BackupWindow(QWidget *parent = nullptr);
    ~BackupWindow() override;

    Ui::BackupWindow *ui;

    // Reads the backups folder anew.
    void listBackups();
    void restoreButtonClick(QObject *Sender);

signals:
    // The ledger's content was replaced: every page must read it anew.
    void restored();

private:
    QStringList paths_; // of the rows, in order
};
