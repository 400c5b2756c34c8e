// The loader test and the header read on any bytes: a header comes out only when the bytes
// hold the whole header and both entries, and its texts are the ones the pack options use.
#include "fuzz_support.h"

#include "image/loader_header.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytes_of(data, size);
    has_loader_magic(bytes.left(5));

    const Outcome<LoaderHeader> read = parse_loader_header(bytes);
    if (!read.ok()) {
        FUZZ_CHECK(!read.failure().detail.isEmpty());
        return 0;
    }
    const LoaderHeader* header = &read.value();
    FUZZ_CHECK(bytes.size() >= kLoaderHeaderSize);
    FUZZ_CHECK(bytes.size() - header->dw471EntryOffset >= kLoaderEntryReadSize);
    FUZZ_CHECK(bytes.size() - header->dw472EntryOffset >= kLoaderEntryReadSize);
    FUZZ_CHECK(QStringList({"0", "1", "2", "3"}).contains(header->ucRc4Flag));
    FUZZ_CHECK(header->dataDelay471.toUInt() <= 255 && header->dataDelay472.toUInt() <= 255);
    // Each byte of a tag or chip code stands as one character or as "\xNN".
    for (const QString& text : {header->uiTag, header->emSupportChip})
        FUZZ_CHECK(text.size() >= 4 && text.size() <= 16);
    return 0;
}
