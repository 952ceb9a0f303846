#include "dbgrid.h"
#include "busycursor.h"
#include "dialogs.h"
#include "guard.h"

#include "datamodule.h"
#include "statements.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScopedValueRollback>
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
        connect(query_, &store::Query::rowsArrived, this, &QueryModel::takeArrivedRows);
        connect(query_, &store::Query::rowRemoved, this, [this](int row) {
            if (row >= rows_)
                return;
            if (blankRow_ && rows_ == 1) {
                reset(); // the last row leaves the blank line behind
                return;
            }
            --rows_;
            moveWindow(first_, size_, true); // the rows after it moved up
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
    first_ = std::clamp(first_, 0, std::max(0, rows_ - 1));
    shown_ = windowRows();
    endResetModel();
}

// The rows in view stay; the blank line gives way to the first rows.
void QueryModel::takeArrivedRows()
{
    const bool wasBlank = showsBlankRow();
    rows_ = query_->recordCount();
    moveWindow(first_, size_, wasBlank);
}

int QueryModel::windowRows() const
{
    return showsBlankRow() ? 1 : std::clamp(rows_ - first_, 0, size_);
}

void QueryModel::setWindow(int first, int size) { moveWindow(first, size, false); }

// Rows that keep their place keep their paint: only a window that moved, or
// rows that changed under it, are drawn anew.
void QueryModel::moveWindow(int first, int size, bool changed)
{
    shifting_ = true;
    size_ = std::max(1, size);
    const int oldFirst = first_;
    first_ = std::clamp(first, 0, std::max(0, rows_ - 1));
    const int before = shown_;
    const int after = windowRows();
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        shown_ = after;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        shown_ = after;
        endRemoveRows();
    }
    if ((changed || first_ != oldFirst) && shown_ > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, shown_ - 1);
    }
    shifting_ = false;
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
    return shown_;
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
    if (!index.isValid() || field < 0 || resultRow(index.row()) >= rows_)
        return {};
    if (role == Qt::DisplayRole)
        return text(resultRow(index.row()), index.column());
    if (role == Qt::TextAlignmentRole)
        return store::sql::isMoneyColumn(query_->fieldName(field))
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QString QueryModel::text(int row, int column) const
{
    const int field = fieldOf(column);
    if (field < 0 || row < 0 || row >= rows_)
        return {};
    // Painting cannot stop for a box: a row the engine cannot read now shows empty.
    try {
        return query_->text(row, field);
    } catch (const std::exception &) {
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return query_ && resultRow(section) == query_->currentRow() ? QStringLiteral("▶") : QString();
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
        const Cell cell = grid_->drawnCell(grid_->model_->resultRow(index.row()), index.column());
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
    setVerticalScrollMode(ScrollPerItem); // the bar counts rows of the result
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
        if (!syncingBar_)
            showFrom(top);
    });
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
        disconnect(query(), nullptr, this, nullptr);
    if (source_)
        disconnect(source_, &QObject::destroyed, this, nullptr);
    source_ = source;
    if (source_)
        connect(source_, &QObject::destroyed, this, [this] { source_ = nullptr; });
    model_->setDataSource(source);
    if (query()) {
        connect(query(), &store::Query::currentChanged, this, &DBGrid::followQuery);
        // The bar grows to the rows read in the background; the place in view stays.
        connect(query(), &store::Query::rowsArrived, this, [this] { showFrom(model_->firstRow()); });
    }
}

void DBGrid::setColumns(std::vector<QueryModel::Column> columns) { model_->setColumns(std::move(columns)); }

void DBGrid::setRowSelect(bool wholeRow)
{
    setSelectionBehavior(wholeRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DBGrid::followQuery(int row)
{
    if (following_ || row < 0 || row >= rowCount())
        return;
    bringIntoView(row);
}

int DBGrid::rowsInView() const
{
    return std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize());
}

void DBGrid::bringIntoView(int row)
{
    // The least move that shows the row whole.
    showFrom(std::clamp(model_->firstRow(), row - rowsInView() + 1, row));
}

void DBGrid::showFrom(int top)
{
    // Two rows more than fit: the one shown in part and one for the next step.
    model_->setWindow(std::clamp(top, 0, std::max(0, rowCount() - rowsInView())), rowsInView() + 2);
    syncScrollBar();
    markCurrent();
}

void DBGrid::syncScrollBar()
{
    // The base class's layout may resize the viewport and so come back here
    // before it sets the bar itself; it is synced once that layout is done.
    if (layingOut_)
        return;
    QScrollBar *bar = verticalScrollBar();
    const QScopedValueRollback<bool> syncing(syncingBar_, true);
    bar->setRange(0, std::max(0, rowCount() - rowsInView()));
    bar->setPageStep(rowsInView());
    bar->setSingleStep(1);
    bar->setValue(model_->firstRow());
}

void DBGrid::updateGeometries()
{
    // The base class offsets the rows by the bar's value and spans only the
    // rows the model holds; the window stays at the top, the bar spans all.
    // Whatever the base class sets the bar to on the way (a resize comes
    // back through showFrom) moves no window, and the rows stay unshifted.
    {
        const QScopedValueRollback<bool> syncing(syncingBar_, true);
        const QScopedValueRollback<bool> layingOut(layingOut_, true);
        verticalScrollBar()->setValue(0);
        QTableView::updateGeometries();
        verticalHeader()->setOffset(0);
    }
    syncScrollBar();
}

void DBGrid::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dy) // vertical scrolling moves the window, not the rows
    if (dx != 0)
        QTableView::scrollContentsBy(dx, 0);
}

void DBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    showFrom(model_->firstRow());
}

void DBGrid::markCurrent()
{
    const int row = currentRow();
    const QModelIndex shown = row < 0 ? QModelIndex() : model_->index(row - model_->firstRow(), column_);
    following_ = true;
    if (shown != currentIndex())
        setCurrentIndex(shown);
    following_ = false;
    repaintCurrent();
}

// The rows marked current before and now, with the indicator beside them;
// the rest of the grid looks the same.
void DBGrid::repaintCurrent()
{
    const int row = currentRow();
    for (const int each : {marked_, row}) {
        const int section = each - model_->firstRow();
        if (each < 0 || section < 0 || section >= model_->rowCount())
            continue;
        const int y = rowViewportPosition(section);
        viewport()->update(QRect(0, y, viewport()->width(), rowHeight(section)));
        verticalHeader()->viewport()->update(QRect(0, y, verticalHeader()->viewport()->width(), rowHeight(section)));
    }
    marked_ = row;
}

void DBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    Q_UNUSED(hint) // rows come into view whole, the least move away
    if (!index.isValid())
        return;
    if (!following_ && !model_->shifting())
        bringIntoView(model_->resultRow(index.row()));
    // The window's top row is always in view: only the columns scroll.
    QTableView::scrollTo(model_->index(0, index.column()));
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (current.isValid())
        column_ = current.column();
    // While the window moves, the view's interim current row is not the query's.
    const int row = model_->resultRow(current.row());
    if (!following_ && !model_->shifting() && current.isValid() && query() && row != query()->currentRow()) {
        following_ = true;
        guarded([&] { query()->setCurrentRow(row); });
        following_ = false;
    }
    QTableView::currentChanged(current, previous);
    repaintCurrent();
}

int DBGrid::currentRow() const
{
    const store::Query *q = query();
    return q && q->isOpen() && q->currentRow() < rowCount() ? q->currentRow() : -1;
}

int DBGrid::resultRowAt(int y) const
{
    const int row = rowAt(y);
    return row < 0 ? -1 : model_->resultRow(row);
}

QString DBGrid::cellText(int row, int column) const { return model_->text(row, column); }

QRect DBGrid::showCell(int row, int column)
{
    bringIntoView(row);
    const QModelIndex index = model_->index(row - model_->firstRow(), column);
    QTableView::scrollTo(index);
    return visualRect(index);
}

DBGrid::Cell DBGrid::defaultCell(int row, int column) const
{
    Cell cell{row, column, model_->fieldName(column), 0, palette().color(QPalette::Base),
              palette().color(QPalette::Text), font()};
    const bool isCurrent = row == currentRow() && (selectionBehavior() == SelectRows || column_ == column);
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
    bool moved = false;
    guarded([&] { moved = moveCurrent(event); });
    if (!moved)
        QTableView::keyPressEvent(event);
}

bool DBGrid::moveCurrent(QKeyEvent *event)
{
    store::Query *q = query();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The end of a result still being counted is where the count ends.
    if (q && q->isReading() && ctrl && event->key() == Qt::Key_End) {
        const BusyCursor busy;
        q->waitForRead();
    }
    const int last = rowCount() - 1;
    if (!q || !q->isOpen() || q->recordCount() == 0)
        return false;
    int row = std::min(q->currentRow(), last);
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || (!ctrl && (key == Qt::Key_Home || key == Qt::Key_End))) {
        bringIntoView(row); // the base class moves along the current row, once it is in view
        return false;
    }
    switch (key) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_PageUp: row -= rowsInView(); break;
    case Qt::Key_PageDown: row += rowsInView(); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = last; break;
    default: return false;
    }
    q->setCurrentRow(std::clamp(row, 0, last));
    bringIntoView(q->currentRow()); // also when the row stays, in case it was scrolled away
    return true;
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
    const BusyCursor busy; // a result still counting is counted first
    q->deleteCurrent();
}

void DBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The press made the row current and may have scrolled it fully into view.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && currentRow() >= 0)
        emit cellClicked(currentRow(), index.column());
}

} // namespace ui
