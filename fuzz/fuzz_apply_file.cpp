// dramkit's reader of the apply file, applied to a small block of every storage width:
// a refused file leaves the block as it was, an accepted one changes only values that fit.
#include "fuzz_support.h"

#include "formats/apply_file.h"
#include "formats/ddr_bin_format.h"

using namespace toolfmt;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const std::optional<QVector<ApplyLine>> lines =
        parse_apply_text(fuzz::bytes_of(data, size), &error);
    if (!lines) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const QVector<DdrParam> params{{"bus_width", 8, Notation::Decimal, 32},
                                   {"pd_idle", 16, Notation::Hexadecimal, 0x10},
                                   {"lp4_freq", 32, Notation::Decimal, 2112}};
    DdrParamBlock block;
    block.params = params;
    if (!apply_to_block(*lines, &block, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(block.params.size() == params.size());
        for (qsizetype i = 0; i < params.size(); ++i)
            FUZZ_CHECK(block.params[i].value == params[i].value);
        return 0;
    }
    for (const DdrParam& param : block.params)
        FUZZ_CHECK(param.width_bits == 32 || param.value >> param.width_bits == 0);
    // What was accepted can be stored: the block still builds.
    FUZZ_CHECK(build_param_block(block.params, &error));
    return 0;
}
