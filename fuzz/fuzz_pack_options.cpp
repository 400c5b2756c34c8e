// ldrjoin's pack command line, from arguments separated by NUL bytes: accepted options
// always describe a loader that pack can build.
#include "fuzz_support.h"

#include "formats/loader_format.h"
#include "formats/pack_options.h"

#include <QStringList>

using namespace toolfmt;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList arguments;
    // Two NUL bytes in a row give an empty argument, and empty input still gives one, because
    // pieces always appends the rest.
    for (const QByteArray& piece : fuzz::pieces(fuzz::bytes_of(data, size), 64))
        arguments.append(QString::fromLocal8Bit(piece));
    QString error;
    const std::optional<PackOptions> options = parse_pack_options(arguments, &error);
    if (!options) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(options->rc4 >= 0 && options->rc4 <= 3);
    // Versions and delays must each fit one unsigned byte.
    for (int byte :
         {options->version_major, options->version_minor, options->delay_471, options->delay_472})
        FUZZ_CHECK(byte >= 0 && byte <= 255);
    FUZZ_CHECK(!options->loader_files.isEmpty());

    LoaderImage image;
    image.family = options->family;
    image.chip_code = options->chip_code;
    // One empty component of each kind is enough here. The image takes only the family and chip
    // code from the options, so the final check depends on those two and not on the files named on
    // the command line.
    image.entries_471.append({QStringLiteral("a"), 0, QByteArray()});
    image.entries_472.append({QStringLiteral("b"), 0, QByteArray()});
    image.loaders.append({QStringLiteral("c"), 0, QByteArray()});
    FUZZ_CHECK(build_loader(image, &error));
    return 0;
}
