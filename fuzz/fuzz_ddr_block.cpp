// dramkit's reader of the DDR parameter block. Each input is read as it is and once more
// with its block's CRC made right, so the fuzzer gets past the CRC to the entries. A block
// that reads is rebuilt byte for byte from its parameters, and survives storing its values.
#include "fuzz_support.h"

#include "formats/byte_order.h"
#include "formats/crc32.h"
#include "formats/ddr_bin_format.h"

using namespace toolfmt;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

namespace {

// The input with the CRC behind its first block's entries set to match, where it fits.
QByteArray with_sealed_crc(QByteArray image) {
    const qsizetype offset = image.indexOf(QByteArray(kDdrBlockMarker, kDdrBlockMarkerSize));
    if (offset < 0 || offset + kDdrBlockHeadSize > image.size())
        return image;
    const qsizetype crc_at = offset + kDdrBlockHeadSize + read_le(image, offset + 12, 4);
    if (crc_at + 4 > image.size())
        return image;
    write_le(&image, crc_at, 4, crc32(image.constData() + offset, crc_at - offset));
    return image;
}

void check(const QByteArray& image) {
    QString error;
    std::optional<DdrParamBlock> block = read_param_block(image, &error);
    if (!block) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    FUZZ_CHECK(block->offset >= 0 && block->offset + block->size <= image.size());
    FUZZ_CHECK(dump_text(*block).count('\n') == block->params.size());

    const std::optional<QByteArray> rebuilt = build_param_block(block->params, &error);
    FUZZ_CHECK(rebuilt && *rebuilt == image.mid(block->offset, block->size));

    QByteArray stored = image;
    store_values(&stored, &*block);
    FUZZ_CHECK(stored == image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray image = fuzz::bytes_of(data, size);
    check(image);
    check(with_sealed_crc(image));
    return 0;
}
