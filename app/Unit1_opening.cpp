// The opening balance settings sub-page.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "datamodule.h"
#include "dates.h"
#include "dialogs.h"
#include "error.h"
#include "guard.h"
#include "statements.h"
#include "text.h"

namespace {

// A remark without value cannot become text: loading stops there.
QString remarkOf(const store::Query &openingBalance)
{
    const QString column = QStringLiteral("备注信息");
    if (openingBalance.fieldValue(column).isNull())
        throw store::Error(QStringLiteral("字段“%1”没有值，不能转换成文本").arg(column));
    return openingBalance.fieldText(column);
}

} // namespace

void TForm1::connectOpeningBalancePage()
{
    // Shown in the system's short date format, always with a four-digit year.
    ui->DateTimePicker2->setDisplayFormat(store::shortDateFormat());
    QWidget::setTabOrder(ui->DateTimePicker2, ui->Edit8);
    QWidget::setTabOrder(ui->Edit8, ui->Memo1);
    QWidget::setTabOrder(ui->Memo1, ui->Button27);
    connect(ui->Button27, &QPushButton::clicked, this, ui::guard([this] { Button27Click(ui->Button27); }));
}

// Label42 tells the balance summary from which date on records count.
void TForm1::showStartDate()
{
    const QDate start = DataModule2->ADOQuery_chushijine.fieldDate(QStringLiteral("日期"));
    ui->Label42->setText(store::toShortDate(start));
    ui->Label42->adjustSize();
}

// Stops at the first value that cannot be converted; the rest stays unloaded.
void TForm1::loadOpeningBalance()
{
    const store::Query &openingBalance = DataModule2->ADOQuery_chushijine;
    ui->DateTimePicker2->setDate(openingBalance.fieldDate(QStringLiteral("日期")));
    ui->Edit8->setText(openingBalance.fieldText(QStringLiteral("初始金额")));
    ui->Memo1->setPlainText(remarkOf(openingBalance));
    showStartDate();
}

// The balance summary reads the opening balance query, so it is reopened on
// its row whether or not the store took the update.
void TForm1::Button27Click(QObject *)
{
    store::Query &openingBalance = DataModule2->ADOQuery_chushijine;
    const QVariantMap values{
        {QStringLiteral("date"), app::trimmed(store::toShortDate(ui->DateTimePicker2->date()))},
        {QStringLiteral("amount"), app::trimmed(ui->Edit8->text())},
        {QStringLiteral("remark"), app::trimmed(ui->Memo1->toPlainText())},
    };
    try {
        openingBalance.executeWith(store::sql::kUpdateOpeningBalance, values);
    } catch (...) {
        openingBalance.openWith(store::sql::kOpeningBalance);
        throw;
    }
    openingBalance.openWith(store::sql::kOpeningBalance);
    showStartDate();
    ui::showMessage(QStringLiteral("你已经成功更新初始金额！"));
}
