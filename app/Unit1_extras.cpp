// The online extras: the notice bar with its rotation, the news page, the
// donation panel and the donation link.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "datamodule.h"
#include "dialogs.h"
#include "events.h"
#include "guard.h"
#include "look.h"
#include "pagecontrol.h"
#include "shell.h"
#include "statements.h"
#include "text.h"
#include "webaddresses.h"

#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

constexpr quint32 kRed = 255;
// Red and blue 128, green 0.
constexpr quint32 kPurple = 0x800080;

} // namespace

void TForm1::setupOnlineExtras()
{
    const QColor red = ui::fromBgr(kRed);
    ui->RzURLLabel1->setLinkColors(red, red);
    ui->RzURLLabel2->setLinkColors(palette().color(QPalette::Highlight), ui::fromBgr(kPurple));
    ui->RzURLLabel2->setAddress(app::webAddresses().support);
    ui->Label30->setFontColor(red);
    QPalette closeLink = ui->Label28->palette();
    closeLink.setColor(QPalette::WindowText, red);
    ui->Label28->setPalette(closeLink);

    connect(ui->RzURLLabel1, &ui::LinkLabel::mouseEntered, this,
            ui::guard([this] { RzURLLabel1MouseEnter(ui->RzURLLabel1); }));
    connect(ui->RzURLLabel2, &ui::LinkLabel::mouseEntered, this,
            ui::guard([this] { RzURLLabel2MouseEnter(ui->RzURLLabel2); }));
    ui::onEvent(ui->Label28, QEvent::MouseButtonRelease, [this](QEvent *event) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Label28Click(ui->Label28);
    });
    // The news page's browser keeps to the page's bottom edge when the
    // notice bar takes its room.
    ui::onEvent(ui->TabSheet10, QEvent::Resize, [this](QEvent *) {
        QRect below = ui->WebBrowser1->geometry();
        below.setBottom(ui->TabSheet10->height() - 1);
        ui->WebBrowser1->setGeometry(below);
    });
    connect(ui->Edit3, &QLineEdit::textChanged, this, ui::guard([this] { Edit3Change(ui->Edit3); }));
    connect(ui->Label30, &ui::LinkLabel::clicked, this, ui::guard([this] { Label30Click(ui->Label30); }));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::noticeTick);
    Timer1->start();
}

void TForm1::startWebBrowsers()
{
    ui->WebBrowser1->navigate(QUrl(app::webAddresses().news));
    ui->WebBrowser2->navigate(QUrl(app::webAddresses().donation));
}

// A tick must never freeze the window: while a ledger stays locked by another
// program the first failed read waits the busy timeout and is shown once; the
// next ticks try again without waiting and without a box until a read succeeds.
// A tick that comes while the error box of an earlier one is open is skipped.
void TForm1::noticeTick()
{
    if (noticeTickRunning_ || !DataModule2)
        return;
    QScopedValueRollback running(noticeTickRunning_, true);
    if (!noticeFailing_) {
        ui::guarded([this] {
            noticeFailing_ = true; // stays set when the read fails
            Timer1Timer(Timer1);
            noticeFailing_ = false;
        });
        return;
    }
    store::Connection &ledger = DataModule2->ADOConnection1;
    ledger.setBusyTimeout(0);
    try {
        Timer1Timer(Timer1);
        noticeFailing_ = false;
    } catch (const std::exception &) {
    }
    ledger.setBusyTimeout(store::Connection::kBusyTimeoutMs);
}

void TForm1::Timer1Timer(QObject *)
{
    ui->Label20->setText(QString::number(noticeDraw_.next()));
    store::Query &notice = DataModule2->ADOQuery_gg;
    notice.openWith(store::sql::kNotice, {{QStringLiteral("number"), app::trimmed(ui->Label20->text())}});
    const bool found = !notice.eof();
    const QString caption = found ? notice.fieldText(QStringLiteral("名称")) : QString();
    const QString address = found ? notice.fieldText(QStringLiteral("网址")) : QString();
    // Closed at once, so that no read holds the ledger until the next tick.
    notice.close();
    ui->RzURLLabel1->setText(caption);
    ui->RzURLLabel1->setAddress(address);
}

void TForm1::RzURLLabel1MouseEnter(QObject *) { ui::showPage(ui->TabSheet10); }

void TForm1::RzURLLabel2MouseEnter(QObject *) { ui::showPage(ui->TabSheet10); }

void TForm1::Label28Click(QObject *) { ui::showPage(ui->TabSheet1); }

void TForm1::Edit3Change(QObject *) { ui->GroupBox4->setVisible(true); }

void TForm1::Label30Click(QObject *)
{
    ui::showMessage(QStringLiteral("感谢你关心本软件！请拍下宝贝进行捐助(可拍多件)。"));
    ui::openUrl(QUrl(app::webAddresses().home));
    ui::openUrl(QUrl(app::webAddresses().donationItem));
}
