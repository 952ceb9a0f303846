// The entry page.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "categorynames.h"
#include "datamodule.h"
#include "dialogs.h"
#include "events.h"
#include "guard.h"
#include "look.h"
#include "shell.h"
#include "statements.h"
#include "text.h"

#include <QLocale>

namespace {

// Passed through ui::fromBgr, like kLinkGrey, so that the hover handlers can switch the two links
// between black and grey.
constexpr quint32 kLinkBlack = 0;

} // namespace

void TForm1::connectEntryPage()
{
    ui::useBoldBoxFont(ui->Edit1);
    // With the input method off, text comes into the amount box only as single key presses, and
    // Edit1KeyPress sees and filters each one.
    ui->Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    // A list that drops down as a menu would ignore the ten-item limit.
    ui->ComboBox1->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // Both links start grey; the mouse-enter and mouse-leave handlers below switch them to black
    // and back.
    for (ui::LinkLabel *link : {ui->Label19, ui->Label34})
        link->setFontColor(ui::fromBgr(kLinkGrey));

    // The first eleven keys append their caption to the amount; Button12 is wired separately and
    // removes the last character instead.
    const QList<QPushButton *> keypad = {ui->Button1, ui->Button2, ui->Button3,  ui->Button4,
                                         ui->Button5, ui->Button6, ui->Button7,  ui->Button8,
                                         ui->Button9, ui->Button10, ui->Button11, ui->Button12};
    QList<QWidget *> tabOrder = {ui->DateTimePicker1, ui->ComboBox2, ui->ComboBox1, ui->Edit1, ui->Edit2,
                                 ui->Button13};
    // The keypad joins the chain in its list order, from Button1 to Button12, between Button13 and
    // Button21.
    tabOrder += QList<QWidget *>(keypad.begin(), keypad.end());
    tabOrder += {ui->Button21, ui->CheckBox1};
    // Each widget is made to follow the one before it, so Tab moves from the date to the
    // direction, category, amount and remark, then on through the buttons to CheckBox1.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Button1Click casts its sender to QPushButton, which holds only because keypad keys are the
    // only senders wired to it.
    for (QPushButton *key : keypad.first(11))
        connect(key, &QPushButton::clicked, this, ui::guard([this, key] { Button1Click(key); }));
    connect(ui->Button12, &QPushButton::clicked, this, ui::guard([this] { Button12Click(ui->Button12); }));

    ui::onKeyPress(ui->Edit1, [this](QChar &key) { Edit1KeyPress(ui->Edit1, key); });
    ui::onEnter(ui->ComboBox1, [this] { ComboBox1Enter(ui->ComboBox1); });
    ui::onExit(ui->ComboBox1, [this] { ComboBox1Exit(ui->ComboBox1); });
    connect(ui->ComboBox1, &QComboBox::activated, this, ui::guard([this] { ComboBox1Change(ui->ComboBox1); }));
    connect(ui->ComboBox2, &QComboBox::activated, this, ui::guard([this] { ComboBox2Change(ui->ComboBox2); }));
    connect(ui->Label19, &ui::LinkLabel::mouseEntered, this, ui::guard([this] { Label19MouseEnter(ui->Label19); }));
    connect(ui->Label19, &ui::LinkLabel::mouseLeft, this, ui::guard([this] { Label19MouseLeave(ui->Label19); }));
    connect(ui->Label34, &ui::LinkLabel::mouseEntered, this, ui::guard([this] { Label34MouseEnter(ui->Label34); }));
    connect(ui->Label34, &ui::LinkLabel::mouseLeft, this, ui::guard([this] { Label34MouseLeave(ui->Label34); }));
    connect(ui->Button21, &QPushButton::clicked, this, ui::guard([this] { Button21Click(ui->Button21); }));
    connect(ui->Button13, &QPushButton::clicked, this, ui::guard([this] { Button13Click(ui->Button13); }));
}

// The keypad appends at the end whatever the caret position, unfiltered.
void TForm1::Button1Click(QObject *Sender)
{
    ui->Edit1->setText(ui->Edit1->text() + static_cast<QPushButton *>(Sender)->text());
}

void TForm1::Button12Click(QObject *)
{
    QString amount = ui->Edit1->text();
    // On an empty amount, chop(1) leaves the text empty, so pressing this key again does nothing.
    amount.chop(1);
    ui->Edit1->setText(amount);
}

// Key is passed by reference; setting it to a null QChar drops the character. For example, with
// "12.5" in the box a second '.' is dropped, 'a' is dropped, and '7' is kept.
void TForm1::Edit1KeyPress(QObject *, QChar &Key)
{
    if (Key == u'.') {
        if (ui->Edit1->text().contains(u'.'))
            Key = QChar();
        return;
    }
    // Return is passed on unchanged after the focus moves on, which in the tab chain is from the
    // amount to the remark box Edit2.
    if (Key == QChar(13)) {
        focusNextChild();
        return;
    }
    // Backspace must be let through before the digit test below, or it would be dropped.
    if (Key == QChar(8))
        return;
    if (Key < u'0' || Key > u'9')
        Key = QChar();
}

// Names listed for the other direction are cleared; ComboBox1Enter loads the new direction's names
// the next time the box gets focus.
void TForm1::ComboBox2Change(QObject *) { ui->ComboBox1->clear(); }

void TForm1::ComboBox1Enter(QObject *)
{
    // The two links show only while the category box has focus; ComboBox1Exit hides them again.
    ui->Label19->setVisible(true);
    ui->Label34->setVisible(true);
    app::loadCategoryNames(ui->ComboBox1, store::sql::kCategoriesBySortNumber, ui->ComboBox2->currentText());
}

void TForm1::ComboBox1Exit(QObject *)
{
    ui->Label19->setVisible(false);
    ui->Label34->setVisible(false);
}

// Picking a category takes the user straight to the amount.
void TForm1::ComboBox1Change(QObject *) { ui->Edit1->setFocus(); }

void TForm1::Label19MouseEnter(QObject *) { ui->Label19->setFontColor(ui::fromBgr(kLinkBlack)); }
void TForm1::Label19MouseLeave(QObject *) { ui->Label19->setFontColor(ui::fromBgr(kLinkGrey)); }
void TForm1::Label34MouseEnter(QObject *) { ui->Label34->setFontColor(ui::fromBgr(kLinkBlack)); }
void TForm1::Label34MouseLeave(QObject *) { ui->Label34->setFontColor(ui::fromBgr(kLinkGrey)); }

// No calculator on the desktop is not worth a message.
void TForm1::Button21Click(QObject *) { ui::startCalculator(); }

void TForm1::Button13Click(QObject *)
{
    const QString category = ui->ComboBox1->currentText();
    const QString direction = ui->ComboBox2->currentText();
    const QString amount = ui->Edit1->text();
    // Only the remark may be empty. Text made only of spaces passes this check and is trimmed to
    // empty in the insert.
    if (category.isEmpty() || direction.isEmpty() || amount.isEmpty()) {
        ui::messageBox(QStringLiteral("警告"), QStringLiteral("项目有缺项，请补充补充完善后才能“录入”!"),
                       QMessageBox::Ok);
        return;
    }
    // The record's date is ISO text whatever the system's date settings.
    const QString date = QLocale::c().toString(ui->DateTimePicker1->date(), QStringLiteral("yyyy-MM-dd"));
    // Every value is trimmed before the insert. If the statement throws, the lines below are not
    // reached and the form keeps what was typed.
    DataModule2->ADOQuery_shouzhi.executeWith(store::sql::kInsertRecord,
                                              {{QStringLiteral("date"), app::trimmed(date)},
                                               {QStringLiteral("direction"), app::trimmed(direction)},
                                               {QStringLiteral("category"), app::trimmed(category)},
                                               {QStringLiteral("amount"), app::trimmed(amount)},
                                               {QStringLiteral("remark"), app::trimmed(ui->Edit2->text())}});
    // The category list is cleared and the direction is set to no choice, so the next record must
    // pick both again. The date is kept.
    ui->ComboBox1->clear();
    ui->ComboBox2->setCurrentIndex(-1);
    ui->Edit1->clear();
    ui->Edit2->clear();
    // When CheckBox1 is checked, the success message is not shown.
    if (!ui->CheckBox1->isChecked())
        ui::showMessage(QStringLiteral("你已成功添加该条收支!"));
}
