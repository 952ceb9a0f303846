// The category maintenance and category ordering sub-pages.
#include "Unit1.h"
#include "ui_Unit1.h"

#include "categorynames.h"
#include "datamodule.h"
#include "dialogs.h"
#include "events.h"
#include "guard.h"
#include "statements.h"
#include "text.h"

namespace {

constexpr int kFirstSortNumber = 10;
constexpr int kLastSortNumber = 99;

// Direction and name as the statements take them: trimmed.
QVariantMap categoryParams(const QString &direction, const QString &name)
{
    return {{QStringLiteral("direction"), app::trimmed(direction)},
            {QStringLiteral("category"), app::trimmed(name)}};
}

void listCategoriesInOrder() { DataModule2->ADOQuery_flpx.openWith(store::sql::kAllCategoriesOrdered); }

} // namespace

void TForm1::connectCategoryPages()
{
    QWidget::setTabOrder(ui->ComboBox4, ui->ComboBox5);
    QWidget::setTabOrder(ui->ComboBox5, ui->Button24);
    QWidget::setTabOrder(ui->Button24, ui->Button25);
    ui::onEnter(ui->ComboBox5, [this] { ComboBox5Enter(ui->ComboBox5); });
    connect(ui->Button24, &QPushButton::clicked, this, ui::guard([this] { Button24Click(ui->Button24); }));
    connect(ui->Button25, &QPushButton::clicked, this, ui::guard([this] { Button25Click(ui->Button25); }));

    ui::DBGrid *grid = ui->DBGrid5;
    grid->setColumns({{QStringLiteral("方向"), QStringLiteral("方向")},
                      {QStringLiteral("分类"), QStringLiteral("分类")},
                      {QStringLiteral("序号"), QStringLiteral("序号")}});
    grid->setRowSelect(true);
    grid->setCtrlDeleteConfirms(true);
    for (int number = kFirstSortNumber; number <= kLastSortNumber; ++number)
        ui->ComboBox3->addItem(QString::number(number));
    ui->ComboBox3->setCurrentIndex(0);
    QWidget::setTabOrder(ui->DBGrid5, ui->Button29);
    QWidget::setTabOrder(ui->Button29, ui->ComboBox3);

    // The data module is made after this window: the grid is bound when the sub-page first shows.
    ui::onEvent(ui->TabSheet12, QEvent::Show, [this](QEvent *event) {
        if (event->spontaneous())
            return;
        ui->DBGrid5->setDataSource(&DataModule2->DataSource_flpx);
        TabSheet12Show(ui->TabSheet12);
    });
    connect(grid, &ui::DBGrid::cellClicked, this, [this](int, int column) {
        ui::guarded([&] { DBGrid5CellClick(ui->DBGrid5, column); });
    });
    connect(ui->Button29, &QPushButton::clicked, this, ui::guard([this] { Button29Click(ui->Button29); }));
}

// A name typed before the focus left the box is lost: the box is filled anew.
void TForm1::ComboBox5Enter(QObject *)
{
    app::loadCategoryNames(ui->ComboBox5, store::sql::kCategoriesOfDirection, ui->ComboBox4->currentText());
}

void TForm1::Button24Click(QObject *)
{
    const QString direction = ui->ComboBox4->currentText();
    const QString name = ui->ComboBox5->currentText();
    if (direction.isEmpty() || name.isEmpty()) {
        ui::showMessage(QStringLiteral("方向或项目不能为空，请填写后添加！"));
        return;
    }
    // Whatever the ledger refuses (a duplicate, a blank name), the user hears the likely cause.
    try {
        DataModule2->ADOQuery_szfl.executeWith(store::sql::kAddCategory, categoryParams(direction, name));
        ui::showMessage(QStringLiteral("你已成功添加该条分类！"));
    } catch (const std::exception &) {
        ui::showMessage(QStringLiteral("不能添加此项，请核实项目是否重复!"));
    }
    ui->ComboBox5->clearEditText();
}

// The ledger records keep their category text: only the category goes.
void TForm1::Button25Click(QObject *)
{
    const QString direction = ui->ComboBox4->currentText();
    const QString name = ui->ComboBox5->currentText();
    if (direction.isEmpty() || name.isEmpty()) {
        ui::messageBox(QStringLiteral("警告"), QStringLiteral("请选择收支分类名称!"), QMessageBox::Ok);
        return;
    }
    DataModule2->ADOQuery_szfl.executeWith(store::sql::kDeleteCategory, categoryParams(direction, name));
    ui::messageBox(QStringLiteral("提示"), QStringLiteral("你已成功删除该条分类!"), QMessageBox::Ok);
    ui->ComboBox5->clearEditText();
}

void TForm1::TabSheet12Show(QObject *) { listCategoriesInOrder(); }

// A number the box does not list (none saved yet, or out of range) shows as no choice.
void TForm1::DBGrid5CellClick(QObject *, int)
{
    const store::Query &categories = DataModule2->ADOQuery_flpx;
    ui->Label44->setText(categories.fieldText(QStringLiteral("方向")));
    ui->Label45->setText(categories.fieldText(QStringLiteral("分类")));
    ui->ComboBox3->setCurrentIndex(ui->ComboBox3->findText(categories.fieldText(QStringLiteral("序号"))));
}

// Every row of that direction and name takes the number; the labels stay for another save.
void TForm1::Button29Click(QObject *)
{
    QVariantMap params = categoryParams(ui->Label44->text(), ui->Label45->text());
    params.insert(QStringLiteral("number"), app::trimmed(ui->ComboBox3->currentText()));
    DataModule2->ADOQuery_admin.executeWith(store::sql::kUpdateSortNumber, params);
    listCategoriesInOrder();
}
