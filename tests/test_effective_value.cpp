/*
 * Feeds rows of text to parse_whole_number, parse_range and same_value and compares each answer
 * with the one written in the row. The rows hold all three to one idea of a number: an optional
 * sign, then decimal digits or a lower-case 0x with hex digits, and white space only around the
 * whole. Each test reads its rows from the _data method of the same name, and no state passes
 * between them.
 */
#include "params/effective_value.h"

#include <QTest>

using effective_value::Range;

class TestEffectiveValue : public QObject {
    Q_OBJECT

private slots:
    void whole_numbers_data();
    void whole_numbers();
    void ranges_data();
    void ranges();
    void same_values_data();
    void same_values();
};

// The rule the table check, the read-back and zdk's refusals all share.
void TestEffectiveValue::whole_numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("is_number");
    QTest::addColumn<qlonglong>("number");

    QTest::newRow("decimal") << "1600" << true << 1600LL;
    QTest::newRow("white space around") << " \t42 \n" << true << 42LL;
    QTest::newRow("minus") << "-7" << true << -7LL;
    QTest::newRow("plus") << "+7" << true << 7LL;
    QTest::newRow("hex") << "0x1f" << true << 31LL;
    QTest::newRow("hex, capital digits") << "0xFF" << true << 255LL;
    QTest::newRow("negative hex") << "-0x10" << true << -16LL;
    // In a refused row the last column is a filler: whole_numbers() does not look at it, so 0 does
    // not mean that the text reads as zero.
    QTest::newRow("hex digits after a 0x elsewhere") << "ff0x" << false << 0LL;
    QTest::newRow("0X is no prefix") << "0X1F" << false << 0LL;
    QTest::newRow("prefix alone") << "0x" << false << 0LL;
    QTest::newRow("prefix twice") << "0x0x1" << false << 0LL;
    QTest::newRow("hex digit in a decimal") << "1f" << false << 0LL;
    QTest::newRow("empty") << "" << false << 0LL;
    QTest::newRow("sign alone") << "-" << false << 0LL;
    QTest::newRow("two signs") << "+-5" << false << 0LL;
    QTest::newRow("space after the sign") << "- 5" << false << 0LL;
    QTest::newRow("space inside") << "1 0" << false << 0LL;
    // Unicode counts these as decimal digits, so a check built on QChar::isDigit would let them
    // through.
    QTest::newRow("full-width digits") << "\uFF11\uFF12" << false << 0LL;
    // This is 2^63 - 1, the top of qlonglong. The next row is one higher and must be refused, not
    // wrapped round or cut to the maximum.
    QTest::newRow("largest") << "9223372036854775807" << true << 9223372036854775807LL;
    QTest::newRow("too large") << "9223372036854775808" << false << 0LL;
    QTest::newRow("fraction") << "1.5" << false << 0LL;
}

void TestEffectiveValue::whole_numbers() {
    QFETCH(QString, text);
    QFETCH(bool, is_number);
    QFETCH(qlonglong, number);
    const std::optional<qlonglong> parsed = effective_value::parse_whole_number(text);
    // QCOMPARE leaves the method when it fails, so the dereference below is reached only with a
    // value present.
    QCOMPARE(parsed.has_value(), is_number);
    if (is_number)
        QCOMPARE(*parsed, number);
}

void TestEffectiveValue::ranges_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("is_range");
    QTest::addColumn<qlonglong>("low");
    QTest::addColumn<qlonglong>("high");

    QTest::newRow("decimal") << "0-3200" << true << 0LL << 3200LL;
    QTest::newRow("hex") << "0x0-0xff" << true << 0LL << 255LL;
    QTest::newRow("spaces around the bounds") << " 1 - 7 " << true << 1LL << 7LL;
    // The first dash separates and the rest, -5, is the high bound with its own sign. Order is not
    // checked: 1 to -5 comes back as it stands.
    QTest::newRow("split at the first dash") << "1--5" << true << 1LL << -5LL;
    // The first dash is the very first character here, which leaves the low bound empty, so the
    // text is refused.
    QTest::newRow("leading dash") << "-5-10" << false << 0LL << 0LL;
    QTest::newRow("no high bound") << "1-" << false << 0LL << 0LL;
    QTest::newRow("no dash") << "100" << false << 0LL << 0LL;
    QTest::newRow("words") << "low-high" << false << 0LL << 0LL;
}

void TestEffectiveValue::ranges() {
    QFETCH(QString, text);
    QFETCH(bool, is_range);
    QFETCH(qlonglong, low);
    QFETCH(qlonglong, high);
    const std::optional<Range> range = effective_value::parse_range(text);
    QCOMPARE(range.has_value(), is_range);
    if (is_range) {
        QCOMPARE(range->low, low);
        QCOMPARE(range->high, high);
    }
}

// The carry's comparison and the read-back's: numbers by value, anything else by its text.
void TestEffectiveValue::same_values_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("same text") << "ddr4"
                               << "ddr4" << true;
    QTest::newRow("other text") << "ddr4"
                                << "DDR4" << false;
    QTest::newRow("hex and decimal") << "0x10"
                                     << "16" << true;
    QTest::newRow("decimal and hex") << "16"
                                     << "0x10" << true;
    QTest::newRow("capital hex digits") << "0x1F"
                                        << "0x1f" << true;
    QTest::newRow("white space around a number") << " 5"
                                                 << "5" << true;
    QTest::newRow("other number") << "0x10"
                                  << "17" << false;
    QTest::newRow("number and text") << "16"
                                     << "sixteen" << false;
    // With no digits after it, 0x is no number, so the pair is compared as text and differs.
    QTest::newRow("text that reads as no number") << "0x"
                                                  << "0" << false;
    QTest::newRow("both empty") << ""
                                << "" << true;
    QTest::newRow("empty and zero") << ""
                                    << "0" << false;
}

void TestEffectiveValue::same_values() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(effective_value::same_value(a, b), same);
    // The answer must not depend on which side holds the hex form or the plain text.
    QCOMPARE(effective_value::same_value(b, a), same);
}

QTEST_APPLESS_MAIN(TestEffectiveValue)
#include "test_effective_value.moc"
