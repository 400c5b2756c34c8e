#include "image/modify_ddr_bin.h"
#include "params/csv_reader.h"
#include "trace_capture.h"
#include "workspace.h"

#include <QDir>
#include <QStringDecoder>
#include <QTest>

// Lets the enum be used as a test data column.
Q_DECLARE_METATYPE(csv_reader::GbkCodec)

class TestCsvReader : public QObject {
    Q_OBJECT

private slots:
    void parses_rows_data();
    void parses_rows();
    void decodes_gbk_data();
    void decodes_gbk();
    void shipped_tables_read_alike_through_either_codec();
    void reads_table_file();
    void missing_file_gives_no_table();
};

void TestCsvReader::parses_rows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("rows");

    const QStringList ab{"a", "b"};
    QTest::newRow("plain") << "a,b\n1,2\n" << ab << QList<QStringList>{{"1", "2"}};
    QTest::newRow("no final line end") << "a,b\n1,2" << ab << QList<QStringList>{{"1", "2"}};
    QTest::newRow("CR LF") << "a,b\r\n1,2\r\n3,4\r\n"
                           << ab << QList<QStringList>{{"1", "2"}, {"3", "4"}};
    QTest::newRow("lone CR") << "a,b\r1,2\r3,4" << ab << QList<QStringList>{{"1", "2"}, {"3", "4"}};
    // Empty lines are dropped before, between and after rows, so the header is the first line with
    // content.
    QTest::newRow("empty lines skipped") << "\na,b\n\n1,2\r\n\r\n\n3,4\n\n"
                                         << ab << QList<QStringList>{{"1", "2"}, {"3", "4"}};
    // Missing cells are filled up to the header's width, so with three columns the row "1" becomes
    // "1", "", "".
    QTest::newRow("short row padded")
        << "a,b,c\n1\n4,5\n"
        << QStringList{"a", "b", "c"} << QList<QStringList>{{"1", "", ""}, {"4", "5", ""}};
    // Two commas make three empty cells; a line counts as empty when it has no characters at all.
    QTest::newRow("row of commas is not empty")
        << "a,b,c\n,,\n"
        << QStringList{"a", "b", "c"} << QList<QStringList>{{"", "", ""}};
    QTest::newRow("space cell kept") << "a,b\n ,x\n" << ab << QList<QStringList>{{" ", "x"}};
    QTest::newRow("quoted comma") << "a,b\n\"1|2,3\",x\n"
                                  << ab << QList<QStringList>{{"1|2,3", "x"}};
    // Inside quotes, two quote marks stand for one. The second cell, four marks in the text, is
    // therefore a single quote mark.
    QTest::newRow("doubled quote") << "a,b\n\"say \"\"hi\"\"\",\"\"\"\"\n"
                                   << ab << QList<QStringList>{{"say \"hi\"", "\""}};
    // Line ends inside quotes belong to the cell and are kept as written, CR LF included.
    QTest::newRow("line breaks in quotes")
        << "a,b\n\"one\r\n\ntwo\",x\n3,4\n"
        << ab << QList<QStringList>{{"one\r\n\ntwo", "x"}, {"3", "4"}};
    QTest::newRow("quoted empty cell") << "a,b\n\"\",x\n" << ab << QList<QStringList>{{"", "x"}};
    // Quotes have a meaning just at the start of a cell. Here the comma still separates, giving
    // 5"x and y"z.
    QTest::newRow("quote inside plain cell is literal")
        << "a,b\n5\"x,y\"z\n"
        << ab << QList<QStringList>{{"5\"x", "y\"z"}};
    QTest::newRow("quoted header") << "\"na,me\",b\n1,2\n"
                                   << QStringList{"na,me", "b"} << QList<QStringList>{{"1", "2"}};
    QTest::newRow("empty text") << "" << QStringList{} << QList<QStringList>{};
}

void TestCsvReader::parses_rows() {
    QFETCH(QString, text);
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, rows);

    const CsvTable table = csv_reader::parse(text);
    QCOMPARE(table.header, header);
    QCOMPARE(table.rows, rows);
}

void TestCsvReader::decodes_gbk_data() {
    QTest::addColumn<csv_reader::GbkCodec>("codec");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Core5Compat's codec is the one a Qt without ICU reads the tables with: it must read
    // them as Qt's decoder does.
    const QList<std::pair<const char*, csv_reader::GbkCodec>> codecs{
        {"Qt decoder", csv_reader::GbkCodec::QtDecoder},
        {"Core5Compat", csv_reader::GbkCodec::Core5Compat}};
    for (const auto& [name, codec] : codecs) {
        QTest::addRow("%s: ascii", name)
            << codec << QByteArray("lp4_freq,MHz") << QStringLiteral("lp4_freq,MHz");
        // Six bytes, two for each of the three characters.
        QTest::addRow("%s: chinese", name)
            << codec << QByteArray("\xb2\xce\xca\xfd\xc3\xfb") << QStringLiteral("参数名");
        // A space can't be the second byte of a GBK pair, so 0x81 alone is replaced and the space
        // must survive.
        QTest::addRow("%s: lead byte before ascii", name)
            << codec << QByteArray("a\x81 b") << QStringLiteral("a\uFFFD b");
        // The text ends where the second byte should follow; the lone first byte must give a
        // replacement character and not vanish.
        QTest::addRow("%s: lead byte cut off at end", name)
            << codec << QByteArray("a\xb2") << QStringLiteral("a\uFFFD");
    }
    // Without a codec the result is empty, even for plain ASCII.
    QTest::newRow("no codec") << csv_reader::GbkCodec::None << QByteArray("a") << QString();
}

void TestCsvReader::decodes_gbk() {
    QFETCH(csv_reader::GbkCodec, codec);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    if (codec == csv_reader::GbkCodec::QtDecoder && !QStringDecoder("GBK").isValid())
        QSKIP("this Qt has no ICU, so no GBK decoder of its own (Qt for Windows)");
#ifdef Q_OS_WIN
    QEXPECT_FAIL("Core5Compat: lead byte before ascii",
                 "Core5Compat's own GBK codec, used where Qt has no ICU, takes the ASCII byte "
                 "after a broken lead byte into the replacement character",
                 Continue);
#endif
    QCOMPARE(csv_reader::decode_gbk(bytes, codec), text);
}

void TestCsvReader::shipped_tables_read_alike_through_either_codec() {
    if (!QStringDecoder("GBK").isValid())
        QSKIP("this Qt has no ICU, so no GBK decoder of its own to compare with (Qt for Windows)");
    const QDir config(staged_dir() + QStringLiteral("/resource/config"));
    const QStringList tables = config.entryList({QStringLiteral("*.csv")}, QDir::Files);
    QVERIFY(tables.size() > 1);
    for (const QString& name : tables) {
        QFile file(config.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString through_qt = csv_reader::decode_gbk(bytes, csv_reader::GbkCodec::QtDecoder);
        QVERIFY2(through_qt.contains(QStringLiteral("参数名")), qPrintable(name));
        QCOMPARE(csv_reader::decode_gbk(bytes, csv_reader::GbkCodec::Core5Compat), through_qt);
    }
}

// Takes one file through reading, decoding and parsing: the quoted comma stays in its cell, and a
// broken byte costs one character, not the row or the table.
void TestCsvReader::reads_table_file() {
    Workspace ws;
    QVERIFY(ws.isValid());
    // 参数名,单位 / "1,2",频率 / a broken lead byte in the last cell
    ws.write_file("table.csv", "\xb2\xce\xca\xfd\xc3\xfb,\xb5\xa5\xce\xbb\r\n"
                               "\"1,2\",\xc6\xb5\xc2\xca\r\n"
                               "x,\x81\r\n");

    const std::optional<CsvTable> table = modify_ddr_bin::get_cfg_file("table.csv");
    QVERIFY(table);
    QCOMPARE(table->header, (QStringList{"参数名", "单位"}));
    QCOMPARE(table->rows, (QList<QStringList>{{"1,2", "频率"}, {"x", "\uFFFD"}}));
}

void TestCsvReader::missing_file_gives_no_table() {
    Workspace ws;
    QVERIFY(ws.isValid());
    TraceCapture trace;
    QVERIFY(!modify_ddr_bin::get_cfg_file("resource/config/no_such_table.csv"));
    // The caller gets an empty optional without a reason; the reason goes to the trace.
    QCOMPARE(trace.text(), QStringLiteral("get_cfg_file error, file_path not exist\n\n"));
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "test_csv_reader.moc"
