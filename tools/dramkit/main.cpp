// dramkit: dumps the DRAM parameters of a DDR bin into a text file and writes a text file of
// parameters back into it.
//   dramkit -g <dump file> <ddr bin>
//   dramkit <apply file> <ddr bin>

#include "formats/apply_file.h"
#include "formats/atomic_file.h"
#include "formats/console_output.h"
#include "formats/ddr_bin_format.h"

#include <QStringList>

using namespace toolfmt;

namespace {

// DDR bins are tens of kilobytes; anything far larger is refused without reading it.
constexpr qint64 kMaxInputSize = 16 * 1024 * 1024;

int fail(const QString& reason) {
    print_line(QStringLiteral("dramkit: %1").arg(reason));
    return fault_code();
}

// The dump file is written only once the block has been parsed and its CRC has matched, so a bin
// that is refused leaves an earlier dump untouched.
int dump(const QString& dump_path, const QString& bin_path) {
    QString error;
    const std::optional<QByteArray> image = read_whole_file(bin_path, &error, kMaxInputSize);
    if (!image)
        return fail(error);
    const std::optional<DdrParamBlock> block = read_param_block(*image, &error);
    if (!block)
        return fail(QStringLiteral("%1: %2").arg(bin_path, error));
    if (!write_file_atomically(dump_path, dump_text(*block), &error))
        return fail(error);
    print_line(QStringLiteral("dramkit: %1: parameter block at 0x%2, %3 parameters, crc 0x%4")
                   .arg(bin_path)
                   .arg(block->offset, 0, 16)
                   .arg(block->params.size())
                   .arg(block->crc, 8, 16, QLatin1Char('0')));
    print_line(QStringLiteral("dramkit: dumped to %1").arg(dump_path));
    return 0;
}

// All changes are made in memory until the final write, so a failure at an earlier step leaves the
// bin on disk as it was. The apply file is parsed first, so its syntax errors are reported before
// the bin is even opened.
int apply(const QString& apply_path, const QString& bin_path) {
    QString error;
    const std::optional<QByteArray> text = read_whole_file(apply_path, &error, kMaxInputSize);
    if (!text)
        return fail(error);
    const std::optional<QVector<ApplyLine>> lines = parse_apply_text(*text, &error);
    if (!lines)
        return fail(QStringLiteral("%1: %2").arg(apply_path, error));
    std::optional<QByteArray> image = read_whole_file(bin_path, &error, kMaxInputSize);
    if (!image)
        return fail(error);
    std::optional<DdrParamBlock> block = read_param_block(*image, &error);
    if (!block)
        return fail(QStringLiteral("%1: %2").arg(bin_path, error));
    // apply_to_block replaces block->params, so the old values must be copied before it runs to be
    // counted against below.
    const QVector<DdrParam> before = block->params;
    if (!apply_to_block(*lines, &*block, &error))
        return fail(QStringLiteral("%1: %2").arg(apply_path, error));
    // Must come before the write: it puts the new values and a new CRC into the image, and also
    // updates block->crc, which the closing message prints.
    store_values(&*image, &*block);
    if (!write_file_atomically(bin_path, *image, &error))
        return fail(error);
    // Counts values that differ, not lines applied: setting a parameter to the value it already
    // has adds nothing.
    int changed = 0;
    for (qsizetype i = 0; i < before.size(); ++i)
        changed += before[i].value != block->params[i].value ? 1 : 0;
    print_line(QStringLiteral("dramkit: %1: %2 of %3 parameters changed, crc 0x%4")
                   .arg(bin_path)
                   .arg(changed)
                   .arg(block->params.size())
                   .arg(block->crc, 8, 16, QLatin1Char('0')));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QStringList args = toolfmt::arguments(argc, argv);
    if (args.size() == 3 && args[0] == QLatin1String("-g"))
        return dump(args[1], args[2]);
    if (args.size() == 2 && !args[0].startsWith(QLatin1Char('-')))
        return apply(args[0], args[1]);
    print_line(QStringLiteral("usage: dramkit -g <dump file> <ddr bin> | dramkit <apply file> "
                              "<ddr bin>"));
    return 2;
}
