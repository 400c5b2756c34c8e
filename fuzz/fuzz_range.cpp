// The effective-value column and the read-back's number and range parse. A number that
// parses reads back the same from its own decimal and hexadecimal text.
#include "fuzz_support.h"

#include "params/effective_value.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

namespace {

// Takes a number that has already been parsed; an absent one has nothing to read back. Comparing
// optionals makes the check fail both on a different value and on text that no longer parses.
void check_number(const std::optional<qlonglong>& number) {
    if (!number)
        return;
    FUZZ_CHECK(effective_value::parse_whole_number(QString::number(*number)) == number);
    // The sign goes before the prefix, so -255 is tried as "-0xff".
    const QString hex = (*number < 0 ? QStringLiteral("-0x") : QStringLiteral("0x")) +
                        QString::number(qAbs(*number), 16);
    FUZZ_CHECK(effective_value::parse_whole_number(hex) == number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::pieces(fuzz::bytes_of(data, size), 2);
    const QString effective = QString::fromUtf8(parts.value(0));
    // Without a NUL byte in the input there is no second piece, and this text is empty.
    const QString value = QString::fromUtf8(parts.value(1));

    if (effective_value::is_options(effective))
        FUZZ_CHECK(effective_value::options(effective).size() >= 2);
    const std::optional<effective_value::Range> range = effective_value::parse_range(effective);
    // Whatever parses as a range must also be recognised by is_range; the reverse is not demanded.
    if (range) {
        FUZZ_CHECK(effective_value::is_range(effective));
        check_number(range->low);
        check_number(range->high);
    }
    const std::optional<qlonglong> number = effective_value::parse_whole_number(value);
    check_number(number);
    return 0;
}
