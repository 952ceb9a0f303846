// The Jet reader on its own: every fixture read as libmdb's mdb-export reads
// it (flagged, deleted and moved rows among them), text outside the basic
// plane exactly as written, and damaged long values or text refused by record.
#include "error.h"
#include "readerframes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Output {
    int exitCode = -1;
    QByteArray bytes;
    QList<QByteArray> lines;
};

Output run(const QString &program, const QStringList &arguments, const QByteArray &password)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QLV_DB_PASSWORD"), QString::fromUtf8(password));
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    Output output;
    output.exitCode = process.exitCode();
    output.bytes = process.readAllStandardOutput();
    output.lines = output.bytes.split('\n');
    if (output.lines.last().isEmpty())
        output.lines.removeLast();
    return output;
}

// A field as mdb-export prints it with "-0 \\N": C escapes, "\\N" when missing.
QByteArray exportForm(const store::ReaderField &field)
{
    if (!field)
        return QByteArrayLiteral("\\N");
    QByteArray text;
    for (const char c : *field) {
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        default: text += c;
        }
    }
    return text;
}

// The reader's records, each as one line of tab-separated fields in the
// export form; throws store::Error with the reader's refusal.
QList<QByteArray> readerLines(const QString &path, const QByteArray &password)
{
    const Output output = run(QStringLiteral(QLV_READER), {QStringLiteral("jet"), path}, password);
    QList<QByteArray> records;
    store::ReaderFrameDecoder decoder([&records](const store::ReaderFrame &frame) {
        QList<QByteArray> fields;
        for (const store::ReaderField &field : frame.fields)
            fields << exportForm(field);
        records << fields.join('\t');
    });
    decoder.feed(output.bytes);
    decoder.finish();
    return records;
}

// The same; an empty list after a warning when the reader refused the file.
QList<QByteArray> readerRecords(const QString &path, const QByteArray &password)
{
    try {
        return readerLines(path, password);
    } catch (const store::Error &error) {
        qWarning("%s", qPrintable(error.text()));
        return {};
    }
}

// mdb-export's records, the reader's five columns picked by name, in the
// reader's field form (tab-separated, C escapes, "\N" for a missing value).
QList<QList<QByteArray>> exportedRecords(const QString &path)
{
    const Output output = run(QStringLiteral("mdb-export"),
                              {QStringLiteral("-Q"), QStringLiteral("-e"), QStringLiteral("-0"), QStringLiteral("\\N"),
                               QStringLiteral("-d"), QStringLiteral("\t"), QStringLiteral("-T"),
                               QStringLiteral("%Y-%m-%d %H:%M:%S"), path, QStringLiteral("shouzhi")},
                              QByteArray());
    if (output.exitCode != 0 || output.lines.isEmpty())
        return {};
    const QList<QByteArray> header = output.lines.first().split('\t');
    QList<qsizetype> columns;
    for (const char *name : {"日期", "方向", "项目", "金额", "备注"})
        columns << header.indexOf(QByteArray(name));
    QList<QList<QByteArray>> records;
    for (const QByteArray &line : output.lines.mid(1)) {
        const QList<QByteArray> fields = line.split('\t');
        QList<QByteArray> record;
        for (const qsizetype column : columns)
            record << fields.value(column);
        records << record;
    }
    return records;
}

// libmdb cannot tell an empty text from a missing one, and turns each half of
// a surrogate pair into "?".
QByteArray asLibmdbText(const QByteArray &field)
{
    if (field == "\\N")
        return QByteArray();
    QString text = QString::fromUtf8(field);
    for (QChar &c : text)
        if (c.isSurrogate())
            c = u'?';
    return text.toUtf8();
}

void compareRecord(const QList<QByteArray> &ours, const QList<QByteArray> &theirs, int record)
{
    const QByteArray where = "record " + QByteArray::number(record) + ": " + ours.join('\t').left(200);
    QVERIFY2(ours.size() == 5 && theirs.size() == 5, where.constData());
    // libmdb miscounts the days before 1899-12-30 ("1900-01-00").
    if (ours[0] >= "1899-12-30")
        QVERIFY2((ours[0].size() == 10 ? ours[0] + " 00:00:00" : ours[0]) == theirs[0], where.constData());
    for (const int text : {1, 2, 4})
        QVERIFY2(asLibmdbText(ours[text]) == asLibmdbText(theirs[text]), where.constData());
    // A double amount: libmdb prints its shortest digits, the reader rounds to ten-thousandths.
    QVERIFY2(ours[3] == theirs[3] || qFuzzyCompare(ours[3].toDouble(), theirs[3].toDouble()), where.constData());
}

} // namespace

class JetReadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyFixtureReadsAsMdbExportReadsIt_data();
    void everyFixtureReadsAsMdbExportReadsIt();
    void rowsAndRareCharactersReadExactlyAsWritten_data();
    void rowsAndRareCharactersReadExactlyAsWritten();
    void damagedLongValuesAndTextAreRefusedByRecord_data();
    void damagedLongValuesAndTextAreRefusedByRecord();

private:
    QTemporaryDir generated_;
};

void JetReadTest::initTestCase()
{
    QCOMPARE(QProcess::execute(QStringLiteral("python3"), {QStringLiteral(QLV_MAKE_JET_ROWS), generated_.path()}), 0);
}

void JetReadTest::everyFixtureReadsAsMdbExportReadsIt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("password");
    const QString committed = QStringLiteral(QLV_FIXTURES "/jet4/");
    for (const char *name : {"currency", "double", "raw_ucs2", "rows_400"})
        QTest::newRow(name) << committed + QLatin1String(name) + QStringLiteral(".mdb") << QByteArray("kfw+3917");
    QTest::newRow("other_password") << committed + QStringLiteral("other_password.mdb") << QByteArray("秘密pw");
    for (const char *name : {"flagged", "deleted", "moved", "rare_mixed", "rare_raw"})
        QTest::newRow(name) << generated_.filePath(QLatin1String(name) + QStringLiteral(".mdb")) << QByteArray("kfw+3917");
}

void JetReadTest::everyFixtureReadsAsMdbExportReadsIt()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, password);
    const QList<QByteArray> ours = readerRecords(path, password);
    const QList<QList<QByteArray>> theirs = exportedRecords(path);
    QVERIFY(!theirs.isEmpty());
    QCOMPARE(ours.size(), theirs.size());
    for (int i = 0; i < ours.size(); ++i) {
        compareRecord(ours[i].split('\t'), theirs[i], i + 1);
        if (QTest::currentTestFailed())
            return;
    }
}

// The writer's own records, byte for byte: deleted rows left out, a moved row
// where it now lies, and characters outside the basic plane (which mdb-export
// loses) whole, in inline, one-page and chained memos alike.
void JetReadTest::rowsAndRareCharactersReadExactlyAsWritten_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"flagged", "deleted", "moved", "rare_mixed", "rare_raw"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void JetReadTest::rowsAndRareCharactersReadExactlyAsWritten()
{
    QFETCH(QString, name);
    QFile expected(generated_.filePath(name + QStringLiteral(".expected")));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QList<QByteArray> written = expected.readAll().split('\n');
    written.removeLast();
    QVERIFY(written.size() >= 5);
    QCOMPARE(readerRecords(generated_.filePath(name + QStringLiteral(".mdb")), "kfw+3917"), written);
}

void JetReadTest::damagedLongValuesAndTextAreRefusedByRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    for (const char *kind : {"single_short", "single_deleted", "not_lval", "chain_cut", "chain_loop", "chain_longer",
                             "chain_no_row", "inline_length"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << QStringLiteral("第 2 条记录的备注");
    for (const char *kind : {"unpaired_high", "unpaired_swapped"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << QStringLiteral("第 1 条记录的项目");
}

void JetReadTest::damagedLongValuesAndTextAreRefusedByRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    try {
        readerLines(generated_.filePath(QStringLiteral("damaged-%1.mdb").arg(kind)), "kfw+3917");
        QFAIL("the damage was not refused");
    } catch (const store::Error &error) {
        QVERIFY2(error.text().startsWith(field + u'：'), qPrintable(error.text()));
    }
}

QTEST_GUILESS_MAIN(JetReadTest)
#include "jetread_test.moc"
