#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"

#include "datamodule.h"
#include "statements.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ui {

// ---------------------------------------------------------------- QueryModel

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryModel::setDataSource(store::DataSource *source)
{
    if (query_)
        query_->disconnect(this);
    query_ = source ? &source->dataSet() : nullptr;
    if (query_) {
        // The data module may go before the window that shows its queries.
        connect(query_, &QObject::destroyed, this, [this] {
            query_ = nullptr;
            reset();
        });
        connect(query_, &store::Query::opened, this, &QueryModel::reset);
        connect(query_, &store::Query::closed, this, &QueryModel::reset);
        connect(query_, &store::Query::rowsChanged, this, &QueryModel::reset);
        connect(query_, &store::Query::rowRemoved, this, [this](int row) {
            if (row >= rows_)
                return;
            if (blankRow_ && rows_ == 1) {
                reset(); // the last row leaves the blank line behind
                return;
            }
            removing_ = true;
            beginRemoveRows({}, row, row);
            --rows_;
            endRemoveRows();
            removing_ = false;
        });
    }
    reset();
}

void QueryModel::setColumns(std::vector<Column> columns)
{
    columns_ = std::move(columns);
    reset();
}

void QueryModel::reset()
{
    beginResetModel();
    fields_.clear();
    rows_ = 0;
    if (query_ && query_->isOpen()) {
        rows_ = query_->recordCount();
        if (columns_.empty()) {
            for (int f = 0; f < query_->fieldCount(); ++f)
                fields_.push_back(f);
        } else {
            for (const Column &column : columns_) {
                int field = -1;
                for (int f = 0; f < query_->fieldCount(); ++f)
                    if (query_->fieldName(f).compare(column.field, Qt::CaseInsensitive) == 0)
                        field = f;
                fields_.push_back(field);
            }
        }
    }
    endResetModel();
}

int QueryModel::fieldOf(int column) const
{
    return column >= 0 && size_t(column) < fields_.size() ? fields_[size_t(column)] : -1;
}

QString QueryModel::fieldName(int column) const
{
    if (!columns_.empty())
        return size_t(column) < columns_.size() ? columns_[size_t(column)].field : QString();
    const int field = fieldOf(column);
    return field >= 0 ? query_->fieldName(field) : QString();
}

void QueryModel::setBlankRowWhenEmpty(bool blank)
{
    blankRow_ = blank;
    reset();
}

bool QueryModel::showsBlankRow() const
{
    return blankRow_ && rows_ == 0 && query_ && query_->isOpen();
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return showsBlankRow() ? 1 : rows_;
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return columns_.empty() ? int(fields_.size()) : int(columns_.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    const int field = fieldOf(index.column());
    if (!index.isValid() || field < 0 || index.row() >= rows_)
        return {};
    if (role == Qt::DisplayRole) {
        // Painting cannot stop for a box: a row the engine cannot read now shows empty.
        try {
            return query_->text(index.row(), field);
        } catch (const std::exception &) {
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return store::sql::isMoneyColumn(query_->fieldName(field))
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return query_ && section == query_->currentRow() ? QStringLiteral("▶") : QString();
    if (!columns_.empty())
        return size_t(section) < columns_.size() ? columns_[size_t(section)].title : QString();
    return fieldName(section);
}

// -------------------------------------------------------------------- DBGrid

class DBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DBGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const Cell cell = grid_->drawnCell(index.row(), index.column());
        painter->save();
        painter->fillRect(option.rect, cell.background);
        painter->setPen(cell.foreground);
        painter->setFont(cell.font);
        const QRect textRect = option.rect.adjusted(2, 0, -2, 0);
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        painter->drawText(textRect, int(alignment),
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                        textRect.width()));
        painter->restore();
    }

    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr; // the grids of this program are read-only
    }

private:
    DBGrid *grid_;
};

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), model_(new QueryModel(this))
{
    setModel(model_);
    setItemDelegate(new Delegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false); // a title click neither sorts nor selects
    horizontalHeader()->setMinimumSectionSize(4);       // narrow columns such as a "%" column
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    verticalHeader()->setHighlightSections(false);
    setRowSelect(false);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        const auto &columns = model_->columns();
        for (size_t c = 0; c < columns.size(); ++c)
            setColumnWidth(int(c), columns[c].width > 0 ? columns[c].width
                                                         : horizontalHeader()->defaultSectionSize());
        if (query() && query()->isOpen() && model_->rowCount() > 0)
            followQuery(query()->currentRow());
    });
}

void DBGrid::setDataSource(store::DataSource *source)
{
    if (source == source_)
        return;
    if (query())
        disconnect(query(), &store::Query::currentChanged, this, &DBGrid::followQuery);
    if (source_)
        disconnect(source_, &QObject::destroyed, this, nullptr);
    source_ = source;
    if (source_)
        connect(source_, &QObject::destroyed, this, [this] { source_ = nullptr; });
    model_->setDataSource(source);
    if (query())
        connect(query(), &store::Query::currentChanged, this, &DBGrid::followQuery);
}

void DBGrid::setColumns(std::vector<QueryModel::Column> columns) { model_->setColumns(std::move(columns)); }

void DBGrid::setRowSelect(bool wholeRow)
{
    setSelectionBehavior(wholeRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DBGrid::followQuery(int row)
{
    if (following_ || row < 0 || row >= model_->rowCount())
        return;
    following_ = true;
    const int column = std::max(0, currentIndex().column());
    setCurrentIndex(model_->index(row, column));
    following_ = false;
    verticalHeader()->viewport()->update();
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // While a deleted row leaves, the view's interim current row is not the query's.
    if (!following_ && !model_->removingRow() && current.isValid() && query()
        && current.row() != query()->currentRow()) {
        following_ = true;
        guarded([&] { query()->setCurrentRow(current.row()); });
        following_ = false;
    }
    viewport()->update();
    verticalHeader()->viewport()->update(); // the indicator moves with the current row
}

DBGrid::Cell DBGrid::defaultCell(int row, int column) const
{
    Cell cell{row, column, model_->fieldName(column), 0, palette().color(QPalette::Base),
              palette().color(QPalette::Text), font()};
    const QModelIndex current = currentIndex();
    const bool isCurrent = current.isValid() && current.row() == row
                           && (selectionBehavior() == SelectRows || current.column() == column);
    if (isCurrent) {
        cell.state |= Selected;
        if (hasFocus())
            cell.state |= Focused;
    }
    if ((cell.state & Selected) && (cell.state & Focused)) {
        cell.background = palette().color(QPalette::Highlight);
        cell.foreground = palette().color(QPalette::HighlightedText);
    }
    return cell;
}

DBGrid::Cell DBGrid::drawnCell(int row, int column) const
{
    Cell cell = defaultCell(row, column);
    if (drawHook_)
        guarded([&] { drawHook_(cell); });
    return cell;
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        guarded([&] { deleteCurrentRow(); });
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::deleteCurrentRow()
{
    store::Query *q = query();
    if (readOnly_ || !q || !q->isOpen() || q->recordCount() == 0)
        return;
    if (confirmDelete_
        && messageBox(QStringLiteral("确认"), QStringLiteral("删除这条记录吗？"),
                      QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question,
                      QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;
    q->deleteCurrent();
}

void DBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit cellClicked(index.row(), index.column());
}

} // namespace ui
