// The bill import sub-page: a payment app's or a bank's CSV bill, read by the
// reader child, mapped onto the ledger's records, previewed row by row and
// imported all or none. Nothing is written before "导入".
#include "Unit1.h"
#include "ui_Unit1.h"

#include "backups.h"
#include "billimport.h"
#include "billpreviewmodel.h"
#include "datamodule.h"
#include "delayedprogress.h"
#include "dialogs.h"
#include "error.h"
#include "guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

// Keeps the bill page's state between events: the chosen file, the text read from it, the index of
// the header row in its rows (-1 for none), the mapping, the preview that the model shows, and the
// filling flag that the handlers check.
struct TForm1::BillPage {
    QString path;
    store::BillText bill;
    int header = -1;
    store::BillMapping mapping;
    store::BillPreview preview;
    // The model is a child of the window, so it is held through a QPointer and the destructor
    // reaches it only while it still exists.
    QPointer<app::BillPreviewModel> model;
    bool filling = false; // the page's controls are being filled, not changed by the user

    // The window outlives the preview while it is taken down, and its view
    // still asks the model then.
    ~BillPage()
    {
        // The model gets no rows before preview is destroyed with this struct, so the view never
        // reads those rows afterwards.
        if (model)
            model->setRows(nullptr);
    }
};

namespace {

const QString kIncome = QStringLiteral("收");

// Each delimiter pairs the character kept as item data with the name shown in its combo box.
const std::pair<QChar, const char *> kDelimiters[] = {{u',', "逗号 ,"}, {u'\t', "制表符"}, {u';', "分号 ;"}};
// Each entry's index is its item data, which is read back as BillMapping::Direction, so the order
// has to follow that enum's values.
const char *const kDirectionSources[] = {"收支列", "金额的正负", "收入列和支出列"};

store::Connection &ledger() { return DataModule2->ADOConnection1; }

// Falls back to the first item when no item carries the value; for the column boxes that item is
// （无）, whose data is -1.
void selectData(QComboBox *box, const QVariant &value)
{
    const int index = box->findData(value);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

void TForm1::connectBillPage()
{
    // bills_ exists before any handler below is connected, since each of them reads it.
    bills_ = std::make_shared<BillPage>();
    OpenDialog_zhangdan.title = QStringLiteral("请选择一个账单文件");
    OpenDialog_zhangdan.filter = QStringLiteral("账单文件 (*.csv *.txt *.tsv);;所有文件 (*)");
    for (const QString &encoding : store::billEncodings())
        ui->ComboBox_zhangdanEncoding->addItem(encoding, encoding);
    for (const auto &[delimiter, name] : kDelimiters)
        ui->ComboBox_zhangdanDelimiter->addItem(QString::fromUtf8(name), QVariant(QString(delimiter)));
    for (int i = 0; i < 3; ++i)
        ui->ComboBox_zhangdanFrom->addItem(QString::fromUtf8(kDirectionSources[i]), i);
    bills_->model = new app::BillPreviewModel(this);
    ui->TableView_zhangdanPreview->setModel(bills_->model);
    ui->TableView_zhangdanPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->TableView_zhangdanPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->TableView_zhangdanPreview->verticalHeader()->setVisible(false);
    ui->TableView_zhangdanPreview->verticalHeader()->setDefaultSectionSize(20);
    ui->TableWidget_zhangdanCategories->setColumnCount(3);
    ui->TableWidget_zhangdanCategories->setHorizontalHeaderLabels(
        {QStringLiteral("方向"), QStringLiteral("账单分类"), QStringLiteral("记入项目")});
    ui->TableWidget_zhangdanCategories->verticalHeader()->setVisible(false);
    ui->TableWidget_zhangdanCategories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->TableWidget_zhangdanCategories->horizontalHeader()->setStretchLastSection(true);

    connect(ui->Button_zhangdanChoose, &QPushButton::clicked, this,
            ui::guard([this] { Button_zhangdanChooseClick(ui->Button_zhangdanChoose); }));
    // filling drops the changes that showBillMapping and listBillCategories make while they fill
    // the controls, so filling starts no new read, header choice or mapping.
    for (QComboBox *box : {ui->ComboBox_zhangdanEncoding, ui->ComboBox_zhangdanDelimiter})
        connect(box, &QComboBox::currentIndexChanged, this, ui::guard([this, box] {
                    if (!bills_->filling)
                        ComboBox_zhangdanReadingChange(box);
                }));
    connect(ui->SpinBox_zhangdanHeader, &QSpinBox::valueChanged, this, ui::guard([this] {
                if (!bills_->filling)
                    SpinBox_zhangdanHeaderChange(ui->SpinBox_zhangdanHeader);
            }));
    for (QComboBox *box : {ui->ComboBox_zhangdanDate, ui->ComboBox_zhangdanFrom, ui->ComboBox_zhangdanDirection,
                           ui->ComboBox_zhangdanAmount, ui->ComboBox_zhangdanIncome, ui->ComboBox_zhangdanExpense,
                           ui->ComboBox_zhangdanCategory, ui->ComboBox_zhangdanStatus})
        connect(box, &QComboBox::currentIndexChanged, this, ui::guard([this, box] {
                    if (!bills_->filling)
                        BillMappingChange(box);
                }));
    // Checking or unchecking a remark column changes its item, and so does filling the list; only
    // the user's changes reach BillMappingChange.
    connect(ui->ListWidget_zhangdanRemark, &QListWidget::itemChanged, this, ui::guard([this] {
                if (!bills_->filling)
                    BillMappingChange(ui->ListWidget_zhangdanRemark);
            }));
    connect(ui->Button_zhangdanImport, &QPushButton::clicked, this,
            ui::guard([this] { Button_zhangdanImportClick(ui->Button_zhangdanImport); }));
}

void TForm1::Button_zhangdanChooseClick(QObject *)
{
    if (!OpenDialog_zhangdan.execute(this))
        return;
    // An empty encoding and a null delimiter let the reader detect both for a newly chosen file.
    readBillFile(QFileInfo(OpenDialog_zhangdan.fileName()).absoluteFilePath(), QString(), QChar());
}

void TForm1::ComboBox_zhangdanReadingChange(QObject *)
{
    if (bills_->path.isEmpty())
        return;
    // Reads the same file again with the chosen encoding and the single character that the
    // delimiter item carries.
    readBillFile(bills_->path, ui->ComboBox_zhangdanEncoding->currentData().toString(),
                 ui->ComboBox_zhangdanDelimiter->currentData().toString().front());
}

// Reads the file through the reader child; an empty encoding or a null
// delimiter is detected. A cancel leaves the page as it was; after a
// refusal the file stays chosen (another encoding may read it) without a bill.
void TForm1::readBillFile(const QString &path, const QString &encoding, QChar delimiter)
{
    BillPage &page = *bills_;
    store::BillText bill;
    {
        // The progress dialog lives only within this block, so it is gone before the controls are
        // filled or an error goes on.
        const auto progress = app::cancellableProgress(QStringLiteral("正在读取账单……"), this);
        try {
            bill = store::readBill(path, {encoding, delimiter}, app::keepGoingWith(*progress));
        } catch (const store::Cancelled &) {
            // A cancel returns before the page is touched, so the earlier bill, mapping and
            // preview remain.
            return;
        } catch (const store::Error &) {
            // After a refusal the path and its label stay, while bill, header and preview are
            // emptied and import is disabled; the error then goes on to the caller.
            page.path = path;
            ui->Label_zhangdanFile->setText(path);
            page.bill = {};
            page.header = -1;
            page.preview = {};
            page.model->setRows(nullptr);
            ui->Label_zhangdanCounts->clear();
            ui->Button_zhangdanImport->setEnabled(false);
            throw;
        }
    }
    page.path = path;
    ui->Label_zhangdanFile->setText(path);
    page.bill = std::move(bill);
    // billHeaderRow gives an index into rows; value() yields an empty title list when that index
    // is out of range, such as -1.
    page.header = store::billHeaderRow(page.bill);
    page.mapping = store::billMappingFor(ledger(), page.bill.rows.value(page.header));
    {
        // Signals are blocked while the controls take on what was read, so setting them starts no
        // second read and no header change.
        const QSignalBlocker encodingBlock(ui->ComboBox_zhangdanEncoding);
        const QSignalBlocker delimiterBlock(ui->ComboBox_zhangdanDelimiter);
        const QSignalBlocker headerBlock(ui->SpinBox_zhangdanHeader);
        selectData(ui->ComboBox_zhangdanEncoding, page.bill.encoding);
        selectData(ui->ComboBox_zhangdanDelimiter, QString(page.bill.delimiter));
        // lines holds the file line on which each row starts, so the spin box counts file lines,
        // from 1 to the start of the last row.
        ui->SpinBox_zhangdanHeader->setRange(1, page.bill.lines.last());
        ui->SpinBox_zhangdanHeader->setValue(page.bill.lines.value(page.header));
    }
    showBillMapping();
    previewBillRows(true);
}

void TForm1::SpinBox_zhangdanHeaderChange(QObject *)
{
    BillPage &page = *bills_;
    if (page.bill.rows.isEmpty())
        return;
    // The row that starts on the chosen line, or the first after it (a blank line is no row).
    const int line = ui->SpinBox_zhangdanHeader->value();
    page.header = int(page.bill.lines.size()) - 1;
    for (qsizetype i = 0; i < page.bill.lines.size(); ++i)
        if (page.bill.lines[i] >= line) {
            page.header = int(i);
            break;
        }
    if (page.bill.lines[page.header] != line) {
        // Blocked so that setting the corrected line does not run this handler again.
        const QSignalBlocker block(ui->SpinBox_zhangdanHeader);
        ui->SpinBox_zhangdanHeader->setValue(page.bill.lines[page.header]);
    }
    // A new header row gets its own mapping from billMappingFor, which replaces any columns chosen
    // for the previous header.
    page.mapping = store::billMappingFor(ledger(), page.bill.rows.value(page.header));
    showBillMapping();
    previewBillRows(true);
}

// Puts the mapping into the page's controls, the header's titles offered in each.
void TForm1::showBillMapping()
{
    BillPage &page = *bills_;
    page.filling = true;
    const QStringList titles = page.bill.rows.value(page.header);
    const store::BillMapping &m = page.mapping;
    // Each column box is paired with its field of the mapping; the direction source box has fixed
    // items and is selected on its own.
    const std::pair<QComboBox *, int> columns[] = {
        {ui->ComboBox_zhangdanDate, m.date},         {ui->ComboBox_zhangdanDirection, m.direction},
        {ui->ComboBox_zhangdanAmount, m.amount},     {ui->ComboBox_zhangdanIncome, m.income},
        {ui->ComboBox_zhangdanExpense, m.expense},   {ui->ComboBox_zhangdanCategory, m.category},
        {ui->ComboBox_zhangdanStatus, m.status}};
    for (const auto &[box, column] : columns) {
        box->clear();
        // Item data is the column index, or -1 for none, and BillMappingChange reads it back.
        // Column 0 shows as "1 " followed by its title.
        box->addItem(QStringLiteral("（无）"), -1);
        for (qsizetype i = 0; i < titles.size(); ++i)
            box->addItem(QStringLiteral("%1 %2").arg(i + 1).arg(titles[i]), int(i));
        selectData(box, column);
    }
    selectData(ui->ComboBox_zhangdanFrom, int(m.from));
    ui->ListWidget_zhangdanRemark->clear();
    // Checked columns first, in the order they are joined; then the others.
    QList<int> order = m.remark;
    // With remark [3, 1] and five titles, the list shows columns 3, 1, 0, 2, 4, and only 3 and 1
    // are checked.
    for (int i = 0; i < titles.size(); ++i)
        if (!order.contains(i))
            order << i;
    for (int column : order) {
        auto *item = new QListWidgetItem(QStringLiteral("%1 %2").arg(column + 1).arg(titles.value(column)),
                                         ui->ListWidget_zhangdanRemark);
        item->setData(Qt::UserRole, column);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m.remark.contains(column) ? Qt::Checked : Qt::Unchecked);
    }
    page.filling = false;
}

void TForm1::BillMappingChange(QObject *)
{
    // The whole mapping is read back from the controls, whichever one changed. remark takes the
    // checked items in list order, and that order is the joining order.
    store::BillMapping &m = bills_->mapping;
    m.date = ui->ComboBox_zhangdanDate->currentData().toInt();
    m.from = store::BillMapping::Direction(ui->ComboBox_zhangdanFrom->currentData().toInt());
    m.direction = ui->ComboBox_zhangdanDirection->currentData().toInt();
    m.amount = ui->ComboBox_zhangdanAmount->currentData().toInt();
    m.income = ui->ComboBox_zhangdanIncome->currentData().toInt();
    m.expense = ui->ComboBox_zhangdanExpense->currentData().toInt();
    m.category = ui->ComboBox_zhangdanCategory->currentData().toInt();
    m.status = ui->ComboBox_zhangdanStatus->currentData().toInt();
    m.remark.clear();
    for (int i = 0; i < ui->ListWidget_zhangdanRemark->count(); ++i) {
        const QListWidgetItem *item = ui->ListWidget_zhangdanRemark->item(i);
        if (item->checkState() == Qt::Checked)
            m.remark << item->data(Qt::UserRole).toInt();
    }
    previewBillRows(true);
}

void TForm1::TableWidget_zhangdanCategoriesChange(QObject *Sender)
{
    auto *box = qobject_cast<QComboBox *>(Sender);
    // Senders that are not combo boxes are ignored, as are changes made while listBillCategories
    // fills the table.
    if (!box || bills_->filling)
        return;
    // The properties set in listBillCategories tell which direction's map to change and under
    // which bill category.
    const bool income = box->property("direction").toString() == kIncome;
    const QString billCategory = box->property("billCategory").toString();
    (income ? bills_->mapping.incomeCategories : bills_->mapping.expenseCategories)[billCategory] = box->currentText();
    // false keeps the category table, and the combo box that sent this change, as they are.
    previewBillRows(false);
}

// Maps the rows anew and checks them against the ledger; the category
// table is listed anew unless the change came from it.
void TForm1::previewBillRows(bool listCategories)
{
    BillPage &page = *bills_;
    // Without rows that were read there is nothing to map or preview.
    if (page.bill.rows.isEmpty())
        return;
    // The rows of the last preview go first: a large bill is never held twice.
    page.model->setRows(nullptr);
    page.preview = {};
    page.preview = store::previewBill(ledger(), page.bill, page.header, page.mapping);
    // The model points into page.preview.rows, so it is detached before the preview is replaced,
    // here and on import.
    page.model->setRows(&page.preview.rows);
    showBillCounts();
    // Import becomes possible only once a preview exists.
    ui->Button_zhangdanImport->setEnabled(true);
    if (listCategories)
        listBillCategories();
}

void TForm1::showBillCounts()
{
    const store::BillCounts &c = bills_->preview.counts;
    ui->Label_zhangdanCounts->setText(QStringLiteral("新记录 %1 条，可能重复 %2 条，跳过 %3 行，无效 %4 行")
                                          .arg(c.fresh).arg(c.duplicates).arg(c.skipped).arg(c.invalid));
}

// One line for each of the bill's own categories that is no ledger category
// of its direction, with the ledger category it goes to.
void TForm1::listBillCategories()
{
    BillPage &page = *bills_;
    // The ledger's categories are fetched anew on every listing, so categories added meanwhile
    // count.
    const store::LedgerCategories categories = store::ledgerCategories(ledger());
    QTableWidget *table = ui->TableWidget_zhangdanCategories;
    page.filling = true;
    // Emptying the table also removes the old lines' combo boxes.
    table->setRowCount(0);
    QSet<QString> listed;
    for (const store::BillRow &row : page.preview.rows) {
        // A row without a bill category or a direction gives nothing to map.
        if (row.billCategory.isEmpty() || row.direction.isEmpty())
            continue;
        const bool income = row.direction == kIncome;
        const QStringList &names = income ? categories.income : categories.expense;
        // The key joins direction and category, so the same bill category under income and under
        // expense gets two lines.
        if (names.contains(row.billCategory) || listed.contains(row.direction + row.billCategory))
            continue;
        listed.insert(row.direction + row.billCategory);
        const int line = table->rowCount();
        table->insertRow(line);
        table->setItem(line, 0, new QTableWidgetItem(income ? QStringLiteral("收入") : QStringLiteral("支出")));
        table->setItem(line, 1, new QTableWidgetItem(row.billCategory));
        auto *box = new QComboBox(table);
        box->setObjectName(QStringLiteral("ComboBox_zhangdanMapsTo%1").arg(line));
        box->setProperty("direction", row.direction);
        box->setProperty("billCategory", row.billCategory);
        box->addItems(names);
        // Preselects the category the preview mapped the row to; findText gives -1 when that name
        // is not offered, which leaves the box with no selection.
        box->setCurrentIndex(box->findText(row.category));
        table->setCellWidget(line, 2, box);
        connect(box, &QComboBox::currentIndexChanged, this,
                ui::guard([this, box] { TableWidget_zhangdanCategoriesChange(box); }));
    }
    table->resizeColumnsToContents();
    page.filling = false;
}

// One transaction through the bulk append after a backup; a cancel leaves the ledger as it was.
void TForm1::Button_zhangdanImportClick(QObject *)
{
    BillPage &page = *bills_;
    if (page.bill.rows.isEmpty())
        return;
    // A false from backUpBefore stops here, before anything is written.
    if (!app::backUpBefore(store::BackupReason::Import, QStringLiteral("导入")))
        return;
    const bool withDuplicates = ui->CheckBox_zhangdanDuplicates->isChecked();
    store::BillImportResult result;
    {
        const auto progress = app::cancellableProgress(QStringLiteral("正在导入账单……"), this);
        // The maximum counts only the rows that will be written: 120 new records and 5 possible
        // duplicates give 125 with duplicates ticked and 120 without.
        progress->setMaximum(int(page.preview.counts.fresh + (withDuplicates ? page.preview.counts.duplicates : 0)));
        try {
            result = store::importBill(ledger(), page.preview, page.mapping, withDuplicates,
                                       app::keepGoingWith(*progress));
        } catch (const store::Cancelled &) {
            // A cancel returns before the pages and the preview are read again.
            return;
        }
    }
    // The other pages read their lists again so that they show the new records.
    readPagesAfresh();
    // The rows just imported now show as duplicates: a second click imports nothing.
    page.model->setRows(nullptr);
    store::markImported(page.preview);
    page.model->setRows(&page.preview.rows);
    showBillCounts();
    ui::showMessage(QStringLiteral("账单导入完成：导入 %1 条记录，重复记录未导入 %2 条，跳过 %3 行，无效 %4 行。")
                        .arg(result.imported).arg(result.duplicatesLeftOut).arg(result.skipped).arg(result.invalid));
}
