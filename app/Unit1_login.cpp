// The login page and the password change sub-page.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "datamodule.h"
#include "dialogs.h"
#include "events.h"
#include "guard.h"
#include "password.h"
#include "statements.h"
#include "text.h"


void TForm1::connectLoginPage()
{
    connect(ui->Button16, &QPushButton::clicked, this, ui::guard([this] { Button16Click(ui->Button16); }));
    connect(ui->Button17, &QPushButton::clicked, this, ui::guard([this] { Button17Click(ui->Button17); }));
    // Edit3KeyDown turns a key code of 13 in the password box into the same login as clicking
    // Button16.
    ui::onKeyDown(ui->Edit3, [this](int &key, Qt::KeyboardModifiers shift) {
        Edit3KeyDown(ui->Edit3, key, shift);
    });
}

// The stored password is the first row's; a missing row or a null never matches.
bool TForm1::passwordMatches(const QString &typed)
{
    // The query must already be open on kPasswords; both callers open it just before they call
    // this.
    store::Query &admin = DataModule2->ADOQuery_admin;
    if (admin.eof())
        return false;
    const QVariant stored = admin.fieldValue(QStringLiteral("pwd"));
    // The typed text is checked against the stored value as it is, with no trimming.
    return !stored.isNull() && store::verifyPassword(stored.toString(), typed);
}

void TForm1::Button16Click(QObject *)
{
    DataModule2->ADOQuery_admin.openWith(store::sql::kPasswords);
    if (passwordMatches(ui->Edit3->text())) {
        // After a login, tabs 1, 2, 3 and 5 are shown. TabSheet4 is hidden both as a tab and as a
        // widget, along with the password box and its button, and Panel1 appears.
        ui::PageControl *pages = ui->PageControl1;
        pages->setTabVisible(pages->indexOf(ui->TabSheet1), true);
        pages->setTabVisible(pages->indexOf(ui->TabSheet2), true);
        pages->setTabVisible(pages->indexOf(ui->TabSheet3), true);
        pages->setTabVisible(pages->indexOf(ui->TabSheet4), false);
        pages->setTabVisible(pages->indexOf(ui->TabSheet5), true);
        ui::showPage(ui->TabSheet1);
        ui->TabSheet4->setVisible(false);
        ui->Edit3->setVisible(false);
        ui->Button16->setVisible(false);
        ui->Panel1->setVisible(true);
    } else {
        ui::messageBox(QStringLiteral("警告"), QStringLiteral("你输入的密码有误，请重新输入！"),
                       QMessageBox::Ok);
    }
    // The typed password is cleared whether or not it matched.
    ui->Edit3->setText(QString());
}

void TForm1::Edit3KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key == 13)
        Button16Click(Sender);
}

void TForm1::Button17Click(QObject *)
{
    DataModule2->ADOQuery_admin.openWith(store::sql::kPasswords);
    // Both conditions are needed: the new password typed twice must be the same, and the old one
    // must match. The two new boxes are compared untrimmed.
    const bool changed = ui->Edit5->text() == ui->Edit6->text() && passwordMatches(ui->Edit4->text());
    if (changed) {
        // Only the hash of the trimmed new password is stored; typing " abc" twice stores the hash
        // of "abc".
        DataModule2->ADOQuery_admin.executeWith(
            store::sql::kUpdatePassword,
            {{QStringLiteral("pwd"), store::hashPassword(app::trimmed(ui->Edit5->text()))}});
        ui::messageBox(QStringLiteral("提示"), QStringLiteral("你已成功更改系统登录密码!请牢记你的新密码。"),
                       QMessageBox::Ok);
    } else {
        ui::messageBox(QStringLiteral("提示"),
                       QStringLiteral("你更改系统登录密码失败!请检查原密码是否正确、两次输入的新密码是否一致！"),
                       QMessageBox::Ok);
    }
    // All three boxes are cleared after success or failure, so no password stays on screen.
    ui->Edit4->setText(QString());
    ui->Edit5->setText(QString());
    ui->Edit6->setText(QString());
}
