// The boot-image tool's unpack listing: any text either gives no record or a record of the
// nine entries whose component paths name plain files directly in the work directory.
#include "fuzz_support.h"

#include "image/unpack_listing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString listing = QString::fromLocal8Bit(fuzz::bytes_of(data, size));
    const Outcome<LoaderRecord> parsed = parse_unpack_listing(listing);
    if (!parsed.ok()) {
        FUZZ_CHECK(parsed.failure().kind == Failure::Kind::BadListing);
        FUZZ_CHECK(!parsed.failure().detail.isEmpty());
        return 0;
    }
    const LoaderRecord* record = &parsed.value();
    FUZZ_CHECK(!listing.contains(QLatin1String("Error")));
    FUZZ_CHECK(record->size() == 9);
    for (const QString& key :
         {loader_key::k471, loader_key::k472, loader_key::k473_1, loader_key::k473_2}) {
        FUZZ_CHECK(record->value(key).startsWith(QLatin1String("output/")));
        const QString name = record->value(key).mid(7);
        FUZZ_CHECK(!name.isEmpty() && name != QLatin1String("..") && name != QLatin1String("."));
        FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\n')));
    }
    return 0;
}
