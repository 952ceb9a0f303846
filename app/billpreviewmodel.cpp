/*
 * Presents a borrowed list of store::BillRow as a flat seven-column table, reading it on demand.
 * setRows swaps the pointer inside a model reset so attached views drop what they hold. Rows that
 * are neither new nor duplicate are greyed and show no category or amount. A null list gives zero
 * rows.
 */
#include "billpreviewmodel.h"

#include <QBrush>
#include <QColor>

namespace app {

namespace {
// ColumnCount comes last so it equals the column count, 7; the order must match the header titles.
enum Column { Line, Outcome, Date, Direction, Category, Amount, Remark, ColumnCount };
}

void BillPreviewModel::setRows(const QList<store::BillRow> *rows)
{
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int BillPreviewModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows, which keeps the model a flat table.
    return parent.isValid() || !rows_ ? 0 : int(rows_->size());
}

int BillPreviewModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString BillPreviewModel::outcomeText(const store::BillRow &row)
{
    switch (row.outcome) {
    case store::BillRow::Outcome::New: return QStringLiteral("新记录");
    case store::BillRow::Outcome::Duplicate: return QStringLiteral("可能重复");
    case store::BillRow::Outcome::Skipped: return QStringLiteral("跳过：") + row.reason;
    case store::BillRow::Outcome::Invalid: return QStringLiteral("无效：") + row.reason;
    }
    // Reached only for an outcome outside the four cases.
    return QString();
}

QVariant BillPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!rows_ || !index.isValid() || index.row() >= rows_->size())
        return {};
    const store::BillRow &row = rows_->at(index.row());
    // Only New and Duplicate rows become records.
    const bool record = row.outcome == store::BillRow::Outcome::New || row.outcome == store::BillRow::Outcome::Duplicate;
    if (role == Qt::ForegroundRole && !record)
        return QBrush(QColor(0x80, 0x80, 0x80));
    // Tooltips carry the same text as the cell, so a cut-off cell can be read whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case Line: return row.line;
    case Outcome: return outcomeText(row);
    case Date: return row.date.isValid() ? row.date.toString(Qt::ISODate) : QString();
    case Direction: return row.direction;
    case Category: return record ? row.category : QString();
    case Amount: return record ? row.amount.toString() : QString();
    case Remark: return row.remark;
    default: return {};
    }
}

QVariant BillPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[] = {"行", "结果", "日期", "方向", "项目", "金额", "备注"};
    // A section outside 0 to 6 gets an empty header.
    return section >= 0 && section < ColumnCount ? QVariant(QString::fromUtf8(titles[section])) : QVariant();
}

} // namespace app
