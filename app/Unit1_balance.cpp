// The balance summary on the entry page.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "datamodule.h"
#include "guard.h"
#include "look.h"
#include "money.h"
#include "statements.h"

namespace {

// The value labels size themselves to their text.
void showValue(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize();
}

// A sum over no record is empty and counts as nothing.
store::Money sumOrZero(const QString &text)
{
    return text.isEmpty() ? store::Money() : store::Money::parseOrThrow(text);
}

} // namespace

void TForm1::connectBalanceSummary()
{
    ui->Label35->setFontColor(ui::fromBgr(kLinkGrey));
    ui::useBoldBoxFont(ui->Label37);
    ui->Label37->setFixedSize(ui->Label37->size());
    QPalette highlighted = ui->Label37->palette();
    highlighted.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    ui->Label37->setPalette(highlighted);

    connect(ui->Label35, &ui::LinkLabel::mouseMoved, this, ui::guard([this] { Label35MouseMove(ui->Label35); }));
    connect(ui->Label35, &ui::LinkLabel::mouseLeft, this, ui::guard([this] { Label35MouseLeave(ui->Label35); }));
}

// Recomputed on every movement, so a record entered meanwhile counts at once.
// Records dated on the start date itself belong to the opening amount.
void TForm1::Label35MouseMove(QObject *)
{
    store::Query &sums = DataModule2->ADOQuery_tongji;
    const QVariantMap since{{QStringLiteral("b"), ui->Label42->text()}};
    sums.openWith(store::sql::kExpenseSince, since);
    showValue(ui->Label32, sums.fieldText(QStringLiteral("支")));
    sums.openWith(store::sql::kIncomeSince, since);
    showValue(ui->Label36, sums.fieldText(QStringLiteral("收")));
    showValue(ui->Label38, DataModule2->ADOQuery_chushijine.fieldText(QStringLiteral("初始金额")));

    const store::Money balance = store::Money::parseOrThrow(ui->Label38->text()) +
                                 sumOrZero(ui->Label36->text()) - sumOrZero(ui->Label32->text());
    ui->Label37->setText(QStringLiteral("当前余额\n%1元").arg(balance.toString()));
    ui->GroupBox2->setVisible(true);
}

void TForm1::Label35MouseLeave(QObject *) { ui->GroupBox2->setVisible(false); }
