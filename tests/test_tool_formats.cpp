/*
 * Checks the checksum, the number parser and the catalogue parser with fixed inputs, then
 * generates a parameter set and compares its two CSV files with what the dramkit tool dumps from
 * its image. Qt Test first calls the slot ending in _data to fill a table, then runs the slot of
 * the same name once for each row. A failed check leaves the slot at once, so the early size
 * checks guard the indexing that follows.
 */
#include "core/tool_runner.h"
#include "formats/crc32.h"
#include "formats/sample_catalogue.h"
#include "formats/synthetic_set.h"
#include "formats/whole_number.h"
#include "gbk.h"
#include "image/work_dir.h"
#include "workspace.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtTest>

using namespace toolfmt;

class TestToolFormats : public QObject {
    Q_OBJECT
private slots:
    void crc32_check_value();
    void whole_numbers_data();
    void whole_numbers();
    void catalogue_refusals_data();
    void catalogue_refusals();
    void synthetic_set_data();
    void synthetic_set();
};

void TestToolFormats::crc32_check_value() {
    // The usual check input of CRC-32 and its known answer: another polynomial, bit order or final
    // inversion would give a different number.
    QCOMPARE(crc32(QByteArray("123456789")), 0xCBF43926u);
    // Without data the starting value and the final inversion cancel out, so the result is 0 and
    // not 0xFFFFFFFF.
    QCOMPARE(crc32(QByteArray()), 0u);
}

void TestToolFormats::whole_numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("ok");
    // Unsigned like the parser's quint32, because QCOMPARE wants the same type on both sides. In
    // refused rows the 0 is only a filler and is not compared.
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("zero") << "0" << 8 << true << 0u << "";
    QTest::newRow("leading zeros") << "007" << 8 << true << 7u << "";
    QTest::newRow("8-bit top") << "255" << 8 << true << 255u << "";
    // 255 is the most 8 bits can hold, so 256 is the first value refused; this row also pins the
    // width named in the message.
    QTest::newRow("8-bit over") << "256" << 8 << false << 0u << "does not fit in 8 bits";
    QTest::newRow("hex lower") << "0xff" << 8 << true << 255u << "";
    QTest::newRow("hex upper digits") << "0xFF" << 8 << true << 255u << "";
    QTest::newRow("hex over") << "0x100" << 8 << false << 0u << "does not fit";
    QTest::newRow("32-bit top") << "4294967295" << 32 << true << 4294967295u << "";
    QTest::newRow("32-bit over") << "4294967296" << 32 << false << 0u << "does not fit";
    // Too large even for a 64-bit accumulator, yet the digits are well formed: the reason must
    // stay the size and not the spelling.
    QTest::newRow("past 64 bits") << "0x1ffffffffffffffff" << 32 << false << 0u << "does not fit";
    // From here on the spelling is at fault, whatever the width. Upper-case hex digits pass above,
    // but an upper-case prefix does not.
    QTest::newRow("empty") << "" << 8 << false << 0u << "not a whole number";
    QTest::newRow("bare 0x") << "0x" << 8 << false << 0u << "not a whole number";
    QTest::newRow("upper 0X") << "0X10" << 8 << false << 0u << "not a whole number";
    QTest::newRow("hex digit in decimal") << "1a" << 8 << false << 0u << "not a whole number";
    QTest::newRow("sign") << "+1" << 8 << false << 0u << "not a whole number";
    QTest::newRow("blank") << "1 " << 8 << false << 0u << "not a whole number";
    QTest::newRow("fraction") << "1.0" << 8 << false << 0u << "not a whole number";
}

void TestToolFormats::whole_numbers() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, ok);
    QFETCH(uint, value);
    QFETCH(QString, reason);
    QString error;
    const std::optional<quint32> parsed = parse_whole_number(text, width, &error);
    // Comes before the dereference below: on a mismatch the slot returns here, so *parsed is
    // reached only with a value present.
    QCOMPARE(parsed.has_value(), ok);
    if (ok)
        QCOMPARE(*parsed, value);
    else
        QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestToolFormats::catalogue_refusals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // Two valid bins go in front of each faulty entry, so that the refusal comes from the entry.
    // They also make two values per entry necessary.
    const QString bins = QStringLiteral("bin a code_before=16 code_after=0\n"
                                        "bin b code_before=0 code_after=16\n");
    // 0x0A would fit in 8 bits; only its spelling is refused, and the message offers the accepted
    // one, 0xa.
    QTest::newRow("hex not as dumped") << bins + "cs_map 8 hex COMMON 0x3 0x0A\n"
                                       << "write 0x0A as 0xa";
    QTest::newRow("decimal with leading zero") << bins + "uart_id 8 dec COMMON 02 1\n"
                                               << "write 02 as 2";
    QTest::newRow("too wide") << bins + "uart_id 8 dec COMMON 2 300\n"
                              << "does not fit";
    QTest::newRow("value missing") << bins + "uart_id 8 dec COMMON 2\n"
                                   << "2 values";
    QTest::newRow("unknown type") << bins + "uart_id 8 dec LPDDR6 2 2\n"
                                  << "LPDDR6";
    QTest::newRow("bad notation") << bins + "uart_id 8 oct COMMON 2 2\n"
                                  << "dec or hex";
    // The one row without the shared bin lines, so nothing but their absence can be the reason.
    QTest::newRow("no bins") << QStringLiteral("# nothing\n") << "no bin line";
}

void TestToolFormats::catalogue_refusals() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!parse_catalogue(text, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestToolFormats::synthetic_set_data() {
    QTest::addColumn<int>("count");
    // 500 divides evenly by both 4 and 10, 37 by neither, which exercises the rounding in the
    // share checks.
    QTest::newRow("500") << 500;
    QTest::newRow("37") << 37;
}

void TestToolFormats::synthetic_set() {
    QFETCH(int, count);
    Workspace ws;
    QVERIFY(ws.isValid());
    QVERIFY(QDir().mkpath(QStringLiteral("set")));
    QString error;
    QVERIFY2(write_synthetic_set(count, QStringLiteral("set"), QStringLiteral("ze7710"), &error),
             qPrintable(error));

    // The CSV files are GBK text. Dropping empty parts removes the piece after a final newline, so
    // the list is the header plus one line per parameter.
    const auto table_lines = [&](const QString& file) {
        const QString text = from_gbk(ws.read_file(QStringLiteral("set/") + file));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const QStringList generic = table_lines(QStringLiteral("ddrbin_param.csv"));
    const QStringList chip = table_lines(QStringLiteral("ddrbin_param_ze7710.csv"));
    const QString header =
        QStringLiteral("参数名,参数值,有效值,单位,参数说明,params description,DRAM类型");
    QCOMPARE(generic.first(), header);
    QCOMPARE(chip.first(), header);
    QCOMPARE(generic.size(), count + 1);
    QCOMPARE(chip.size(), count + 1);

    // The dump is written into this folder, so it is made before the tool runs.
    QDir().mkdir(QStringLiteral("output"));
    const ToolRun run = run_tool(work_dir::tool_path(QStringLiteral("dramkit")),
                                 {QStringLiteral("-g"), QStringLiteral("output/gen_param.txt"),
                                  QStringLiteral("set/ze7710_synthetic_%1.bin").arg(count)});
    QVERIFY2(run.succeeded(), qPrintable(run.failure().describe()));
    const QStringList dump =
        QString::fromLatin1(ws.read_file(QStringLiteral("output/gen_param.txt")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(dump.size(), count);

    static const QRegularExpression range(
        QStringLiteral("^(0x[0-9a-f]+|[0-9]+)-(0x[0-9a-f]+|[0-9]+)$"));
    int options = 0;
    int fixed = 0;
    QSet<QString> types;
    for (int i = 0; i < count; ++i) {
        const QStringList cells = generic[i + 1].split(QLatin1Char(','));
        // Seven cells exactly also means that no text in a row may contain a comma.
        QCOMPARE(cells.size(), 7);
        QCOMPARE(chip[i + 1].section(QLatin1Char(','), 0, 0), cells[0]);
        // Every row describes the dumped parameter of its place, with the dumped value.
        QCOMPARE(dump[i], cells[0] + QLatin1Char('=') + cells[1]);
        // The cell takes one of four forms: options joined by |, a fixed mark, a range, or
        // nothing. The first two are counted for the share checks below.
        const QString& effective = cells[2];
        if (effective.contains(QLatin1Char('|'))) {
            QVERIFY(effective.split(QLatin1Char('|')).contains(cells[1]));
            ++options;
        } else if (effective.contains(QStringLiteral("——"))) {
            ++fixed;
        } else if (!effective.isEmpty()) {
            const QRegularExpressionMatch bounds = range.match(effective);
            QVERIFY2(bounds.hasMatch(), qPrintable(effective));
            // Takes off the 0x before reading base 16, so 0xff and 255 both give 255.
            const auto number = [](const QString& text) {
                return text.startsWith(QLatin1String("0x")) ? text.mid(2).toUInt(nullptr, 16)
                                                            : text.toUInt();
            };
            QVERIFY(number(bounds.captured(1)) <= number(cells[1]));
            QVERIFY(number(cells[1]) <= number(bounds.captured(2)));
        }
        types.insert(cells[6]);
    }
    // Integer division with some slack: 37 rows should hold 7 to 11 option lists and 1 to 5 fixed
    // values.
    QVERIFY(qAbs(options - count / 4) <= 2);
    QVERIFY(qAbs(fixed - count / 10) <= 2);
    QCOMPARE(types.size(), 9);
    // The = in the pattern keeps lp4_freq apart from lp4x_freq, and [1-9] refuses a frequency of
    // 0.
    for (const char* name : {"lp5_freq", "lp4_freq", "lp4x_freq", "lp3_freq", "lp2_freq",
                             "ddr4_freq", "ddr3_freq", "ddr2_freq"})
        QVERIFY(
            dump.filter(QRegularExpression(QStringLiteral("^%1=[1-9]").arg(QLatin1String(name))))
                .size() == 1);
}

QTEST_GUILESS_MAIN(TestToolFormats)
#include "test_tool_formats.moc"
