// samplegen: writes the sample DDR bins and loader images from their text descriptions, or a
// synthetic set of a DDR bin and description tables for the benchmarks.
//   samplegen <description dir> <out dir>
//   samplegen synthetic <count> <out dir> [<chip>]

#include "formats/atomic_file.h"
#include "formats/console_output.h"
#include "formats/loader_description.h"
#include "formats/sample_catalogue.h"
#include "formats/stand_in_image.h"
#include "formats/synthetic_set.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

using namespace toolfmt;

namespace {

// Returns 1 for failed work; a command line that fits no form gives 2 instead.
int fail(const QString& reason) {
    print_line(QStringLiteral("samplegen: %1").arg(reason));
    return 1;
}

// The sample descriptions are small text files of our own.
constexpr qint64 kMaxDescriptionSize = 4 * 1024 * 1024;

// Decodes as UTF-8, where invalid bytes turn into replacement characters rather than an error;
// only a failed read gives no value.
std::optional<QString> read_text(const QString& path, QString* error) {
    const std::optional<QByteArray> bytes = read_whole_file(path, error, kMaxDescriptionSize);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

// Works in two passes because the loader descriptions are parsed against the finished DDR images:
// first every bin of the catalogue, then every loader file. The first failure ends the run, and
// files written before it stay in place.
int write_samples(const QString& description_dir, const QString& out_dir) {
    QString error;
    if (!QDir().mkpath(out_dir))
        return fail(QStringLiteral("cannot create %1").arg(out_dir));
    const QString catalogue_path = description_dir + QStringLiteral("/ddr_params.txt");
    const std::optional<QString> catalogue = read_text(catalogue_path, &error);
    if (!catalogue)
        return fail(error);
    const auto bins = parse_catalogue(*catalogue, &error);
    if (!bins)
        return fail(QStringLiteral("%1: %2").arg(catalogue_path, error));

    QHash<QString, QByteArray> images;
    for (const DdrBinSample& sample : *bins) {
        // The sample's name doubles as the seed, so renaming a sample also changes the filler
        // bytes in its image.
        const auto image = build_ddr_bin(sample.params, sample.code_before, sample.code_after,
                                         sample.name, &error);
        if (!image ||
            !write_file_atomically(out_dir + QLatin1Char('/') + sample.name + QLatin1String(".bin"),
                                   *image, &error))
            return fail(QStringLiteral("%1: %2").arg(sample.name, error));
        images.insert(sample.name, *image);
    }

    // Sorting by name keeps the order independent of the file system. A directory without such
    // files is no error and counts as 0 loaders.
    const QStringList loaders =
        QDir(description_dir).entryList({QStringLiteral("*_loader.txt")}, QDir::Files, QDir::Name);
    for (const QString& file : loaders) {
        const QString path = description_dir + QLatin1Char('/') + file;
        const std::optional<QString> text = read_text(path, &error);
        if (!text)
            return fail(error);
        const auto image = parse_loader_description(*text, images, &error);
        // With no image the builder is skipped, so error still holds the parser's reason and the
        // one test below covers both failures.
        const auto bytes = image ? build_loader(*image, &error) : std::nullopt;
        // Only the last extension is dropped: a_loader.txt becomes a_loader.bin.
        const QString target =
            out_dir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1String(".bin");
        if (!bytes || !write_file_atomically(target, *bytes, &error))
            return fail(QStringLiteral("%1: %2").arg(path, error));
    }
    print_line(QStringLiteral("samplegen: %1 DDR bins and %2 loaders in %3")
                   .arg(bins->size())
                   .arg(loaders.size())
                   .arg(out_dir));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // The argument count keeps the two forms apart: "synthetic out" has two arguments, so it is
    // read as a description directory called synthetic.
    if ((args.size() == 3 || args.size() == 4) && args[0] == QLatin1String("synthetic")) {
        bool ok = false;
        const int count = args[1].toInt(&ok);
        QString error;
        // A bad count is caught first and creates no directory. A count of 5 passes here, so the
        // directory is made before write_synthetic_set refuses it for being below 8.
        if (!ok || !QDir().mkpath(args[2]))
            return fail(QStringLiteral("bad count or output directory"));
        const QString chip = args.size() == 4 ? args[3] : QStringLiteral("ze7710");
        if (!write_synthetic_set(count, args[2], chip, &error))
            return fail(error);
        print_line(QStringLiteral("samplegen: synthetic set of %1 parameters in %2")
                       .arg(count)
                       .arg(args[2]));
        return 0;
    }
    if (args.size() == 2)
        return write_samples(args[0], args[1]);
    print_line(QStringLiteral("usage: samplegen <description dir> <out dir> | samplegen synthetic "
                              "<count> <out dir> [<chip>]"));
    return 2;
}
