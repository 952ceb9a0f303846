#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QTableView>
#include <functional>
#include <vector>

namespace store {
class DataSource;
class Query;
} // namespace store

namespace ui {

// The rows of a query as a table, a window of them at a time: the view keeps
// data for each row it holds, so it holds only the rows in sight, whatever
// the size of the result.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width = 0; // 0: the grid's default width
    };

    explicit QueryModel(QObject *parent = nullptr);
    void setDataSource(store::DataSource *source);
    store::Query *query() const { return query_; }
    // Fixed columns; with none, every field of the result is a column.
    void setColumns(std::vector<Column> columns);
    const std::vector<Column> &columns() const { return columns_; }
    // An open result without rows shows one blank line, a place to click.
    void setBlankRowWhenEmpty(bool blank);
    bool showsBlankRow() const;
    // The rows shown, over the whole result: its count, or 1 for the blank line.
    int resultRows() const { return showsBlankRow() ? 1 : rows_; }
    // Shows up to size rows of the result from first on (clamped to the result).
    void setWindow(int first, int size);
    int firstRow() const { return first_; }
    // The result's row at a row of the table.
    int resultRow(int row) const { return first_ + row; }
    // True while rows leave, come or move; the view's interim current row is no one's.
    bool shifting() const { return shifting_; }
    // The result's field shown in column, or -1 while it has no such field.
    int fieldOf(int column) const;
    QString fieldName(int column) const;
    // The text the result's row shows in column.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void reset();
    void takeArrivedRows();
    void moveWindow(int first, int size, bool changed);
    int windowRows() const;

    store::Query *query_ = nullptr;
    std::vector<Column> columns_;
    std::vector<int> fields_;
    int rows_ = 0;
    int first_ = 0;
    int size_ = 1;
    int shown_ = 0; // the rows the table holds now
    bool blankRow_ = false;
    bool shifting_ = false;
};

// A grid bound to a data source: a title row, an indicator column marking the
// current row, resizable columns, whole-row or single-cell selection. The
// grid's current row is its query's current row. Rows are numbered as in the
// result; the vertical scroll bar and the keys move over all of it while the
// model holds only the rows in view.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    enum DrawState { Selected = 1, Focused = 2 };
    struct Cell {
        int row;
        int column;           // the grid column
        QString field;        // the field it shows
        int state;            // DrawState flags
        QColor background;    // the hook may change these two
        QColor foreground;
        QFont font;
    };
    using DrawHook = std::function<void(Cell &)>;

    explicit DBGrid(QWidget *parent = nullptr);

    // Binding the source the grid already shows changes nothing.
    void setDataSource(store::DataSource *source);
    store::DataSource *dataSource() const { return source_; }
    store::Query *query() const { return model_->query(); }
    QueryModel *queryModel() const { return model_; }
    void setColumns(std::vector<QueryModel::Column> columns);
    void setRowSelect(bool wholeRow);
    void setBlankRowWhenEmpty(bool blank) { model_->setBlankRowWhenEmpty(blank); }
    void setDrawHook(DrawHook hook) { drawHook_ = std::move(hook); }
    // Ctrl+Delete deletes the current row; with confirm, only after a Yes.
    void setCtrlDeleteConfirms(bool confirm) { confirmDelete_ = confirm; }
    // A read-only grid ignores Ctrl+Delete (no grid ever edits in place).
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    // The rows the grid spans (the result's count, or 1 for the blank line).
    int rowCount() const { return model_->resultRows(); }
    // The result's row marked current, or -1 while none is.
    int currentRow() const;
    // The result's row shown at y in the viewport, or -1 below the last row.
    int resultRowAt(int y) const;
    // The text a cell of the result shows.
    QString cellText(int row, int column) const;
    // Scrolls the result's row into view; the cell's rectangle in the viewport.
    QRect showCell(int row, int column);
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // The colours a cell gets before the draw hook runs.
    Cell defaultCell(int row, int column) const;
    // The colours a cell is drawn with: the default, then the hook.
    Cell drawnCell(int row, int column) const;

signals:
    // A left click on a data cell (not the title row nor the indicator column).
    void cellClicked(int row, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Delegate;
    void followQuery(int row);
    void bringIntoView(int row);
    void showFrom(int top);
    void markCurrent();
    void repaintCurrent();
    void syncScrollBar();
    int rowsInView() const;
    bool moveCurrent(QKeyEvent *event);
    void deleteCurrentRow();

    QueryModel *model_;
    store::DataSource *source_ = nullptr;
    DrawHook drawHook_;
    bool confirmDelete_ = true;
    bool readOnly_ = false;
    bool following_ = false;
    bool syncingBar_ = false; // the bar is being set to the window, not moved by the user
    bool layingOut_ = false;  // inside the base class's layout
    int column_ = 0; // the current column, kept while the current row is out of view
    int marked_ = -1; // the result's row last painted as current
};

} // namespace ui
