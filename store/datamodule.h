#pragma once
#include "connection.h"
#include "query.h"
#include "schema.h"

#include <QObject>

namespace store {

// Hands one query's current result to the grids bound to it.
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(Query &dataSet, const QString &name, QObject *parent = nullptr)
        : QObject(parent), dataSet_(dataSet)
    {
        setObjectName(name);
    }
    Query &dataSet() const { return dataSet_; }

private:
    Query &dataSet_;
};

} // namespace store

// The one data module: the ledger connection, the import connection, the
// named queries and the data sources that the windows use by name.
class TDataModule2 : public QObject {
    Q_OBJECT
public:
    // Opens qlv.dll in the current folder and brings it up to date (calling
    // progress meanwhile), then opens ADOQuery_chaxun, then
    // ADOQuery_chushijine; throws store::Error when any of them fails.
    explicit TDataModule2(QObject *parent = nullptr, const store::Progress &progress = {});
    ~TDataModule2() override;

    store::Connection ADOConnection1{QStringLiteral("ADOConnection1")};
    store::Connection ADOConnection2{QStringLiteral("ADOConnection2")};

    store::Query ADOQuery_chaxun{ADOConnection1, QStringLiteral("ADOQuery_chaxun")};
    store::Query ADOQuery_szfl{ADOConnection1, QStringLiteral("ADOQuery_szfl")};
    store::Query ADOQuery_shouzhi{ADOConnection1, QStringLiteral("ADOQuery_shouzhi")};
    store::Query ADOQuery_admin{ADOConnection1, QStringLiteral("ADOQuery_admin")};
    store::Query ADOQuery_tongji{ADOConnection1, QStringLiteral("ADOQuery_tongji")};
    store::Query ADOQuery_bingtu{ADOConnection1, QStringLiteral("ADOQuery_bingtu")};
    store::Query ADOQuery_gg{ADOConnection1, QStringLiteral("ADOQuery_gg")};
    store::Query ADOQuery_olddata{ADOConnection2, QStringLiteral("ADOQuery_olddata")};
    store::Query ADOQuery_chushijine{ADOConnection1, QStringLiteral("ADOQuery_chushijine")};
    store::Query ADOQuery_flpx{ADOConnection1, QStringLiteral("ADOQuery_flpx")};

    store::DataSource DataSource_chaxun{ADOQuery_chaxun, QStringLiteral("DataSource_chaxun")};
    store::DataSource DataSource_tongji{ADOQuery_tongji, QStringLiteral("DataSource_tongji")};
    store::DataSource DataSource_bingtu{ADOQuery_bingtu, QStringLiteral("DataSource_bingtu")};
    store::DataSource DataSource_olddata{ADOQuery_olddata, QStringLiteral("DataSource_olddata")};
    store::DataSource DataSource_flpx{ADOQuery_flpx, QStringLiteral("DataSource_flpx")};
};

// The one instance, set while it lives.
extern TDataModule2 *DataModule2;
