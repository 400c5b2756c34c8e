// The reading rule of the parameter text files. What it reads, written back as an apply
// file, reads back as the same set: names and values survive whatever they hold.
#include "fuzz_support.h"

#include "image/ddr_param_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromLocal8Bit(fuzz::bytes_of(data, size));
    const DdrParamSet params = modify_ddr_bin::parse_param_text(text);
    for (const DdrParamSet::Entry& entry : params.entries()) {
        FUZZ_CHECK(!entry.first.contains(QLatin1Char('=')));
        FUZZ_CHECK(!entry.first.contains(QLatin1Char('\n')) &&
                   !entry.first.contains(QLatin1Char('\r')));
    }
    const DdrParamSet again = modify_ddr_bin::parse_param_text(ddr_param_file::apply_text(params));
    FUZZ_CHECK(again.entries() == params.entries());
    return 0;
}
