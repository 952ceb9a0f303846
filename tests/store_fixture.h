/*
 * Gives each store test case its own encrypted ledger. templateLedger writes one starter ledger
 * the first time it is called in the test process. LedgerCopy copies that file into a temporary
 * folder of its own and opens its connection on the copy. Its helpers then insert records and read
 * any statement's rows or column names as text. The copy has to exist before the connection opens,
 * so both steps run in the constructor body, after every member has been built.
 */
#pragma once
// Fixture of the store suites: one starter ledger is written per suite and
// every case works on a fresh copy of it, through a connection of its own.
#include "connection.h"
#include "harness.h"
#include "error.h"
#include "ledgerfile.h"
#include "query.h"
#include "settings.h"
#include "statements.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

namespace storetest {

inline QString templateLedger()
{
    // Function-local statics: the folder lives until the process ends, and the lambda runs only on
    // the first call, so every later call returns the same file.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = QDir(dir.path()).filePath(QStringLiteral("qlv.dll"));
        store::createLedger(p, QString(), store::databasePassword());
        return p;
    }();
    return path;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing file and a 0-byte file give the
    // same bytes; callers that need to tell them apart check existence separately.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LedgerCopy {
public:
    LedgerCopy()
    {
        QFile::copy(templateLedger(), path());
        connection.open(path(), store::databasePassword());
    }

    QString path() const { return QDir(dir_.path()).filePath(QStringLiteral("qlv.dll")); }

    // Adds a record as the entry page does.
    void addRecord(const QString &date, const QString &direction, const QString &category,
                   const QString &amount, const QVariant &remark = QString())
    {
        query.executeWith(store::sql::kInsertRecord, {{QStringLiteral("date"), date},
                                                      {QStringLiteral("direction"), direction},
                                                      {QStringLiteral("category"), category},
                                                      {QStringLiteral("amount"), amount},
                                                      {QStringLiteral("remark"), remark}});
    }

    // Every row of a statement's result as the grids show it.
    QList<QStringList> rows(const QString &statement, const QVariantMap &params = {})
    {
        // A separate query, so reading never disturbs the member query that the cases use for
        // writes.
        store::Query reader(connection, QStringLiteral("reader"));
        reader.openWith(statement, params);
        return testing::allTexts(reader);
    }

    QStringList columns(const QString &statement, const QVariantMap &params = {})
    {
        store::Query reader(connection, QStringLiteral("reader"));
        reader.openWith(statement, params);
        QStringList names;
        for (int column = 0; column < reader.fieldCount(); ++column)
            names << reader.fieldName(column);
        return names;
    }

    // count(*) always yields one row with one cell, which is read as an integer.
    int recordCount() { return rows(QStringLiteral("select count(*) from shouzhi")).front().front().toInt(); }

private:
    // Declared before connection and query: members are built in declaration order, so the folder
    // exists when the constructor copies into it. They are destroyed in reverse order, so the
    // query and connection are gone before the folder is removed.
    QTemporaryDir dir_;

public:
    store::Connection connection{QStringLiteral("test")};
    store::Query query{connection, QStringLiteral("test")};
};

} // namespace storetest
