#pragma once
#include "billrows.h"

#include <QAbstractTableModel>

namespace app {

// Every row of a bill's preview with its outcome, read from the list it is
// given (which must outlive the next setRows); shown lazily by a view.
class BillPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<store::BillRow> *rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What the preview says of a row: 新记录, 可能重复, 跳过：…, 无效：….
    static QString outcomeText(const store::BillRow &row);

private:
    const QList<store::BillRow> *rows_ = nullptr;
};

} // namespace app
