/*
 * Builds the main window: the constructor sets up the generated form and its look, connects every
 * page, makes the window reachable through the global Form1, and then runs FormCreate under a
 * guard. The first show that is not spontaneous centres the window on its screen and runs
 * FormShow. The four link labels switch pages, and Label22 and Label33 are shown only while they
 * can lead back to TabSheet1.
 */
#include "Unit1.h"
#include "ui_Unit1.h"

#include "look.h"
#include "events.h"
#include "guard.h"
#include "pagecontrol.h"

#include <QDateTime>
#include <QScreen>
#include <QShowEvent>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QWidget(parent), ui(new Ui::TForm1)
{
    ui->setupUi(this);
    setupLook();
    connectWindow();
    connectLoginPage();
    connectEntryPage();
    connectBalanceSummary();
    connectQueryPage();
    connectStatisticsPage();
    connectOpeningBalancePage();
    connectMorePage();
    connectBackupLinks();
    connectCategoryPages();
    setupOnlineExtras();
    connectImportPage();
    connectBillPage();
    connectReviewTools();
    // Set before FormCreate runs, so anything it reaches through Form1 already finds this window.
    Form1 = this;
    ui::guarded([this] { FormCreate(this); });
}

TForm1::~TForm1()
{
    ui::detachHandlers(this);
    // Form1 is cleared only while it still points here, so a window published after this one stays
    // reachable.
    if (Form1 == this)
        Form1 = nullptr;
    delete ui;
}

void TForm1::setupLook()
{
    setFixedSize(793, 493);
    ui::keepWholeTexts(this);
    ui->PageControl1->setTabHeight(50);
    ui->PageControl2->setTabHeight(30);
    ui->Label22->setFontColor(palette().color(QPalette::Highlight));
    ui->Label33->setFontColor(palette().color(QPalette::Highlight));
    for (QWidget *box : {static_cast<QWidget *>(ui->Edit3), static_cast<QWidget *>(ui->Edit4),
                         static_cast<QWidget *>(ui->Edit5), static_cast<QWidget *>(ui->Edit6)})
        ui::useBoldBoxFont(box);
}

void TForm1::connectWindow()
{
    connect(ui->Label19, &ui::LinkLabel::clicked, this, ui::guard([this] { Label19Click(ui->Label19); }));
    connect(ui->Label22, &ui::LinkLabel::clicked, this, ui::guard([this] { Label22Click(ui->Label22); }));
    connect(ui->Label33, &ui::LinkLabel::clicked, this, ui::guard([this] { Label33Click(ui->Label33); }));
    connect(ui->Label34, &ui::LinkLabel::clicked, this, ui::guard([this] { Label34Click(ui->Label34); }));
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // shown_ lets the centring and FormShow run once; show events that come from the window system
    // itself, such as a restore, are passed over.
    if (shown_ || event->spontaneous())
        return;
    shown_ = true;
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    ui::guarded([this] { FormShow(this); });
}

void TForm1::FormCreate(QObject *)
{
    startWebBrowsers();
    ui->DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    // These five tabs are hidden, but their pages stay reachable through ui::showPage, as the
    // links below do for TabSheet1; the window opens on TabSheet4.
    for (QWidget *page : {ui->TabSheet1, ui->TabSheet2, ui->TabSheet3, ui->TabSheet5, ui->TabSheet10})
        ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(page), false);
    ui->PageControl1->setActivePage(ui->TabSheet4);
    ui->RzURLLabel1->setText(QString());
}

void TForm1::FormShow(QObject *)
{
    loadOpeningBalance();
    ui->Edit3->setFocus();
}

void TForm1::Label19Click(QObject *)
{
    ui::showPage(ui->TabSheet9);
    // Label22 becomes the way back from TabSheet9 to TabSheet1, and Label22Click hides it again;
    // Label33 does the same for TabSheet12.
    ui->Label22->setVisible(true);
}

void TForm1::Label34Click(QObject *)
{
    ui::showPage(ui->TabSheet12);
    ui->Label33->setVisible(true);
}

void TForm1::Label22Click(QObject *)
{
    ui::showPage(ui->TabSheet1);
    ui->Label22->setVisible(false);
}

void TForm1::Label33Click(QObject *)
{
    ui::showPage(ui->TabSheet1);
    ui->Label33->setVisible(false);
}
