// Reading a bill: encodings, delimiters and quoting split in process, and
// the same through the reader child.
#include "billtext.h"
#include "error.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Rows = QList<QStringList>;

// Tests bill reading below the page. BillRows, the compact row store, must give back every cell.
// splitBill turns bytes into rows, using a detected or chosen encoding and delimiter, with the
// file line of each row, or throws store::Error with a reason. readBill runs the same split in the
// reader child and must match it cell for cell, with each refusal naming the file. initTestCase
// sets the reader program that every readBill call needs, and the helpers encode text with no BOM,
// write files into temporary directories and turn a refusal into text.
QByteArray encoded(const QString &text, const char *encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    return bytes;
}

QString s(const char *text) { return QString::fromUtf8(text); }

QString writtenFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write would leave a file that differs from what the case describes, so the run stops
    // at once.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// readBill's refusal of path, which must name the file; empty when it read it.
QString refusalOf(const QString &path, const store::BillReading &reading = {})
{
    try {
        store::readBill(path, reading);
        return QString();
    } catch (const store::Error &error) {
        // A message without the file-naming prefix comes back with a marker in front, so the
        // callers' startsWith check fails on it.
        return error.text().startsWith(QStringLiteral("账单 %1 无法读取：").arg(path)) ? error.text()
                                                                                 : QStringLiteral("（没有指明文件）") + error.text();
    }
}

} // namespace

class BillTextTest : public QObject {
    Q_OBJECT

private slots:
    // readBill needs the reader program, so it is set once before any test runs.
    void initTestCase() { store::setReaderProgram(QStringLiteral(QLV_READER)); }
    void compactRowsKeepEveryCell();
    void splitsBills_data();
    void splitsBills();
    void refusesWhatIsNoBill_data();
    void refusesWhatIsNoBill();
    void readsThroughTheChildExactlyAsInProcess();
    void childRefusalsNameTheFile();
    void hugeFilesEndInAClearError();
};

// Cells sit in one buffer: empty cells, rows of any width and an empty row
// must all come back exactly, and cells past a row's end read as empty.
void BillTextTest::compactRowsKeepEveryCell()
{
    // Rows of widths 3, 0, 1, 2 and 4, with empty cells, an empty row, characters outside the
    // basic plane and a cell that holds a delimiter, quotes and a line break.
    const Rows rows{{s(""), s("日期"), s("")}, {}, {s("𠀀👍🏽")}, {s(""), s("")}, {s("a,b"), s("\"x\"\n"), s(""), s("c")}};
    const store::BillRows compact(rows);
    QCOMPARE(compact.size(), rows.size());
    QCOMPARE(compact.toList(), rows);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QCOMPARE(compact.cellCount(r), rows[r].size());
        QCOMPARE(compact[r], rows[r]);
        // Columns -1 and size() lie outside the row, and both must read as empty, as
        // QStringList::value gives.
        for (qsizetype c = -1; c <= rows[r].size(); ++c)
            QCOMPARE(compact.cell(r, c).toString(), rows[r].value(c));
    }
    QCOMPARE(compact.value(-1), QStringList());
    QCOMPARE(compact.value(rows.size()), QStringList());
    QVERIFY(compact.cell(rows.size(), 0).isEmpty());

    store::BillRows built; // cell by cell, as the rows stream in from the reader child
    for (const QStringList &cells : rows) {
        built.startRow();
        for (const QString &cell : cells)
            built.addCell(cell);
    }
    built.squeeze();
    QVERIFY(built == compact);
    // The cells "ab","" and "a","b" join to the same characters, so equality has to see where
    // cells begin and end.
    QVERIFY(!(store::BillRows(Rows{{s("ab"), s("")}}) == store::BillRows(Rows{{s("a"), s("b")}})));
    QVERIFY(store::BillRows().isEmpty());
}

void BillTextTest::splitsBills_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding"); // chosen; empty: detected
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("wantEncoding");
    QTest::addColumn<QString>("wantDelimiter");
    QTest::addColumn<Rows>("rows");
    // lines holds, for each row, the file line where it starts; blank lines are dropped but still
    // counted.
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("UTF-8 BOM dropped, preamble, blank line, padding trimmed")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("账户：张三\n\n交易时间,金额,备注\n2026-01-01 10:00, 12.50 ,\t早饭\t\n"
                                                     "　2026-01-02　,3,\n").toUtf8()
        << s("") << s("") << s("UTF-8") << s(",")
        << Rows{{"账户：张三"}, {"交易时间", "金额", "备注"}, {"2026-01-01 10:00", "12.50", "早饭"}, {"2026-01-02", "3", ""}}
        << QList<int>{1, 3, 4, 5};
    QTest::newRow("UTF-16LE BOM, tabs, CRLF")
        << QByteArray("\xFF\xFE") + encoded(QStringLiteral("日期\t金额\r\n2026-01-01\t3\r\n"), "UTF-16LE") << s("") << s("")
        << s("UTF-16LE") << s("\t") << Rows{{"日期", "金额"}, {"2026-01-01", "3"}} << QList<int>{1, 2};
    QTest::newRow("UTF-16BE BOM, semicolons, no final line break")
        << QByteArray("\xFE\xFF") + encoded(QStringLiteral("日期;金额\n2026-01-01;3"), "UTF-16BE") << s("") << s("")
        << s("UTF-16BE") << s(";") << Rows{{"日期", "金额"}, {"2026-01-01", "3"}} << QList<int>{1, 2};
    QTest::newRow("GB18030 detected, four-byte character kept")
        << encoded(QStringLiteral("日期,收/支,金额,备注\n2026-01-01,支出,3,𠀀字\n"), "GB18030") << s("") << s("") << s("GB18030") << s(",")
        << Rows{{"日期", "收/支", "金额", "备注"}, {"2026-01-01", "支出", "3", "𠀀字"}} << QList<int>{1, 2};
    QTest::newRow("quotes: delimiters, doubled quotes, line breaks, padding around them")
        << QStringLiteral("a,b,c\n\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n  \"q\"  ,1,\"\"\nnext,2,3\n").toUtf8()
        << s("") << s("") << s("UTF-8") << s(",")
        << Rows{{"a", "b", "c"}, {"x, y", "say \"hi\"", "two\nlines"}, {"q", "1", ""}, {"next", "2", "3"}}
        << QList<int>{1, 2, 4, 5};
    // Each line holds two semicolons and one comma; the semicolon is chosen and the decimal commas
    // stay inside the amounts.
    QTest::newRow("semicolons win over decimal commas")
        << QByteArray("Datum;Text;Betrag\n2026-01-01;Kaffee;-3,50\n2026-01-02;Brot;-1,25\n") << s("") << s("") << s("UTF-8") << s(";")
        << Rows{{"Datum", "Text", "Betrag"}, {"2026-01-01", "Kaffee", "-3,50"}, {"2026-01-02", "Brot", "-1,25"}}
        << QList<int>{1, 2, 3};
    // Only the first line splits on semicolons while three split on commas, so the comma wins and
    // the first line stays a single cell.
    QTest::newRow("commas win over a preamble split by semicolons")
        << QByteArray("name;id;x\nd,a\n1,2\n3,4\n") << s("") << s("") << s("UTF-8") << s(",")
        << Rows{{"name;id;x"}, {"d", "a"}, {"1", "2"}, {"3", "4"}} << QList<int>{1, 2, 3, 4};
    // The lowercase choice is reported as GB18030, and with ';' chosen the commas stay inside one
    // cell.
    QTest::newRow("chosen encoding and delimiter win over detection")
        << encoded(QStringLiteral("日期,金额\n"), "GB18030") << s("gb18030") << s(";") << s("GB18030") << s(";")
        << Rows{{"日期,金额"}} << QList<int>{1};
    // A lone CR ends a line just as LF does.
    QTest::newRow("one column, lone CR line ends")
        << QByteArray("a\rb\r") << s("") << s("") << s("UTF-8") << s(",") << Rows{{"a"}, {"b"}} << QList<int>{1, 2};
}

void BillTextTest::splitsBills()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, delimiter);
    const store::BillText bill =
        store::splitBill(bytes, {encoding, delimiter.isEmpty() ? QChar() : delimiter.at(0)});
    QTEST(bill.encoding, "wantEncoding");
    QTEST(QString(bill.delimiter), "wantDelimiter");
    QTEST(bill.rows.toList(), "rows");
    QTEST(bill.lines, "lines");
}

void BillTextTest::refusesWhatIsNoBill_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << s("") << s("文件是空的");
    QTest::newRow("only a BOM and blank lines") << QByteArray("\xEF\xBB\xBF\n  \n\t\n") << s("") << s("文件是空的");
    // The explicit lengths keep the embedded NUL bytes, where the C string constructor would stop
    // at the first one.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << s("") << s("二进制");
    // Even with a UTF-16 BOM, a NUL character in the decoded text marks the file as binary.
    QTest::newRow("NUL inside UTF-16 text") << QByteArray("\xFF\xFE" "a\0,\0\0\0", 8) << s("") << s("二进制");
    QTest::newRow("invalid in chosen UTF-8") << QByteArray("a,b\nc,d\n\xC4\xE3,e\n") << s("UTF-8")
                                            << s("第 3 行有 UTF-8 编码中无效的字节");
    QTest::newRow("invalid in detected GB18030") << QByteArray("a,b\n\xC4\xE3,1\n\x81\x20,2\n") << s("")
                                                 << s("第 3 行有 GB18030 编码中无效的字节");
    QTest::newRow("cut UTF-16LE unit") << QByteArray("\xFF\xFE" "a\0\n\0b", 7) << s("") << s("第 2 行有 UTF-16LE");
    QTest::newRow("unclosed quote") << QByteArray("a,b\nc,\"d\ne,f\n") << s("") << s("第 2 行的引号没有结束");
    QTest::newRow("a line of a million characters")
        << QByteArray("a,b\n") + QByteArray(store::kMaxBillRowChars + 1, 'x') << s("") << s("第 2 行太长");
    // latin1 is not among the encodings that splitBill takes.
    QTest::newRow("unknown encoding") << QByteArray("a,b\n") << s("latin1") << s("不支持的编码 latin1");
}

void BillTextTest::refusesWhatIsNoBill()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, message);
    try {
        store::splitBill(bytes, {encoding, QChar()});
        // Every row must throw; reaching this line fails the test.
        QFAIL("no error");
    } catch (const store::Error &error) {
        QVERIFY2(error.text().contains(message), qPrintable(error.text()));
    }
}

// The child's framing carries every cell unchanged, whatever it holds.
void BillTextTest::readsThroughTheChildExactlyAsInProcess()
{
    QTemporaryDir dir;
    // The third row's quoted remark holds line breaks, colons, a dash line and a doubled quote,
    // and all of it must come back unchanged.
    const QByteArray bytes = encoded(QStringLiteral("说明\n日期;金额;备注\n2026-01-01;3;\"10:x\n-\nr1:\"\"\"\n"
                                                    "2026-01-02;-;\"\"\n2026-01-03;4;𠀀👍🏽\n"),
                                     "GB18030");
    // The file name holds a space and non-ASCII characters, which must reach the child intact.
    const QString path = writtenFile(dir, QStringLiteral("账单 1.csv"), bytes);
    const store::BillText inProcess = store::splitBill(bytes);
    const store::BillText child = store::readBill(path);
    QCOMPARE(child.encoding, QStringLiteral("GB18030"));
    QCOMPARE(child.delimiter, QChar(u';'));
    QCOMPARE(child.rows.toList(), inProcess.rows.toList());
    QCOMPARE(child.lines, inProcess.lines);
    QCOMPARE(child.rows.value(2).value(2), QStringLiteral("10:x\n-\nr1:\""));

    // Choosing the comma on a semicolon file leaves the header line as one cell.
    const store::BillText chosen = store::readBill(path, {QStringLiteral("GB18030"), u','});
    QCOMPARE(chosen.delimiter, QChar(u','));
    QCOMPARE(chosen.rows.value(1), QStringList{QStringLiteral("日期;金额;备注")});
}

void BillTextTest::childRefusalsNameTheFile()
{
    QTemporaryDir dir;
    const QString path = writtenFile(dir, QStringLiteral("bad.csv"), "a,b\n\xFF\xFE\xFD,c\n");
    const struct {
        QString path;
        store::BillReading reading;
        QString message;
    } cases[] = {{path, {QStringLiteral("UTF-8"), QChar()}, QStringLiteral("第 2 行有 UTF-8 编码中无效的字节")},
                 {dir.filePath(QStringLiteral("missing.csv")), {}, QStringLiteral("打不开文件")},
                 {path, {QString(), u'|'}, QStringLiteral("不支持的分隔符 |")}};
    for (const auto &c : cases) {
        const QString refusal = refusalOf(c.path, c.reading);
        QVERIFY2(refusal.startsWith(QStringLiteral("账单")) && refusal.contains(c.message), qPrintable(refusal));
    }
}

// Neither a gigabyte (sparse: made at once) nor one line of 100 MB is read
// whole; each ends in a clear error well within the reader's limits.
void BillTextTest::hugeFilesEndInAClearError()
{
    QTemporaryDir dir;
    const QString gigabyte = dir.filePath(QStringLiteral("gigabyte.csv"));
    QFile sparse(gigabyte);
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    QVERIFY(sparse.resize(1LL << 30));
    sparse.close();
    const QString longLine = writtenFile(dir, QStringLiteral("line.csv"), QByteArray(100 << 20, 'x') + '\n');
    const std::pair<QString, QString> cases[] = {{gigabyte, QStringLiteral("文件太大（1024 MiB）")},
                                                 {longLine, QStringLiteral("第 1 行太长")}};
    for (const auto &[path, message] : cases) {
        QElapsedTimer clock;
        clock.start();
        const QString refusal = refusalOf(path);
        QVERIFY2(refusal.startsWith(QStringLiteral("账单")) && refusal.contains(message), qPrintable(refusal));
        // Each refusal must come before the reader's time limit, so it comes from the size or
        // length check and not from the time limit.
        QVERIFY(clock.elapsed() < store::readerLimits().milliseconds);
    }
}

QTEST_GUILESS_MAIN(BillTextTest)
#include "billtext_test.moc"
