// ldrjoin's reader of a loader image, for unpack. Each input is read as it is and once more
// with its closing CRC made right. An image that reads is packed again, and the packed image
// reads back with the same header fields and components.
#include "fuzz_support.h"

#include "formats/byte_order.h"
#include "formats/crc32.h"
#include "formats/loader_format.h"

using namespace toolfmt;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

namespace {

bool same_components(const QVector<LoaderComponent>& a, const QVector<LoaderComponent>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].delay != b[i].delay || a[i].data != b[i].data)
            return false;
    }
    return true;
}

void check(const QByteArray& bytes) {
    QString error;
    const std::optional<LoaderImage> image = read_loader(bytes, &error);
    if (!image) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    const std::optional<QByteArray> packed = build_loader(*image, &error);
    if (!packed)
        return; // a chip code or family that pack refuses to write
    const std::optional<LoaderImage> again = read_loader(*packed, &error);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->tag == image->tag && again->version_major == image->version_major &&
               again->version_minor == image->version_minor &&
               again->merge_version == image->merge_version &&
               again->chip_code == image->chip_code && again->family == image->family &&
               again->sign_flag == image->sign_flag && rc4_flag(*again) == rc4_flag(*image));
    FUZZ_CHECK(same_components(again->entries_471, image->entries_471));
    FUZZ_CHECK(same_components(again->entries_472, image->entries_472));
    FUZZ_CHECK(same_components(again->loaders, image->loaders));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = fuzz::bytes_of(data, size);
    check(bytes);
    if (bytes.size() >= 4) {
        const qsizetype body = bytes.size() - 4;
        write_le(&bytes, body, 4, crc32(bytes.constData(), body));
        check(bytes);
    }
    return 0;
}
