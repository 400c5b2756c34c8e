/*
 * Packs component files into one loader image. The parsed options fill the header fields, the two
 * single-entry tables and the loader list of a LoaderImage; build_loader turns it into bytes, and
 * one atomic write puts them on disk. The steps share one error string, and the first that fails
 * ends the run through fail, so the output path is not touched until the whole image has been
 * built. The summary is printed from the image in memory once the write has succeeded.
 */
#include "pack_command.h"

#include "formats/atomic_file.h"
#include "formats/console_output.h"
#include "formats/loader_format.h"
#include "formats/pack_options.h"

#include <QFileInfo>

using namespace toolfmt;

namespace {

// Components are a few hundred kilobytes; anything far larger is refused without reading it.
constexpr qint64 kMaxComponentSize = 64 * 1024 * 1024;

// Prints the reason and hands back the exit code, so that a failing step can end the run with a
// single return statement.
int fail(const QString& reason) {
    print_line(QStringLiteral("ldrjoin: Error: %1").arg(reason));
    return fault_code();
}

// The entry name is the file's name without its last extension: ze7560_ddr_v1.00.bin keeps
// its version dots.
std::optional<LoaderComponent> component_from(const QString& path, quint8 delay, QString* error) {
    const std::optional<QByteArray> data = read_whole_file(path, error, kMaxComponentSize);
    if (!data)
        return std::nullopt;
    return LoaderComponent{QFileInfo(path).completeBaseName(), delay, *data};
}

// The local time of packing; SOURCE_DATE_EPOCH, as reproducible builds set it, pins it, so two
// packs of the same components give the same bytes.
QDateTime pack_time() {
    bool ok = false;
    // An unset or non-numeric variable leaves ok false and the clock is used. The value 0 counts
    // as a number and pins the time to the start of 1970 in UTC, given here as local time.
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    return ok ? QDateTime::fromSecsSinceEpoch(epoch) : QDateTime::currentDateTime();
}

} // namespace

int run_pack(const QStringList& arguments) {
    QString error;
    const std::optional<PackOptions> options = parse_pack_options(arguments, &error);
    if (!options)
        return fail(error);

    LoaderImage image;
    // Both tags are four bytes long; the space that fills up "LDR " is trimmed off again in the
    // summary.
    image.tag = options->ldr_tag ? QByteArray("LDR ") : QByteArray("BOOT");
    // The casts keep the low eight bits, so versions and delays have to be within 0 to 255 by the
    // time they get here: 256 would become 0.
    image.version_major = static_cast<quint8>(options->version_major);
    image.version_minor = static_cast<quint8>(options->version_minor);
    image.release_time = pack_time();
    image.family = options->family;
    image.chip_code = options->chip_code;
    set_rc4_flag(&image, options->rc4);

    const std::optional<LoaderComponent> c471 =
        component_from(options->file_471, static_cast<quint8>(options->delay_471), &error);
    if (!c471)
        return fail(error);
    const std::optional<LoaderComponent> c472 =
        component_from(options->file_472, static_cast<quint8>(options->delay_472), &error);
    if (!c472)
        return fail(error);
    image.entries_471.append(*c471);
    image.entries_472.append(*c472);
    for (const QString& file : options->loader_files) {
        // Loaders carry a delay of 0, as the options name delays for the 471 and 472 files. They
        // enter the image in the order of the options' file list.
        const std::optional<LoaderComponent> loader = component_from(file, 0, &error);
        if (!loader)
            return fail(error);
        image.loaders.append(*loader);
    }

    const std::optional<QByteArray> bytes = build_loader(image, &error);
    if (!bytes)
        return fail(error);
    if (!write_file_atomically(options->output, *bytes, &error))
        return fail(error);
    print_line(QStringLiteral("ldrjoin pack: tag=%1 version=%2.%3 chip=%4%5 rc4=%6")
                   .arg(QString::fromLatin1(image.tag).trimmed())
                   .arg(image.version_major)
                   .arg(image.version_minor)
                   .arg(image.family, image.chip_code)
                   .arg(options->rc4));
    const auto list = [](const char* kind, const LoaderComponent& component) {
        print_line(QStringLiteral("%1 %2 size=%3 delay=%4")
                       .arg(QLatin1String(kind), component.name)
                       .arg(component.data.size())
                       .arg(component.delay));
    };
    // Calling first() is valid because one entry was appended to each of these tables above.
    list("471", image.entries_471.first());
    list("472", image.entries_472.first());
    for (const LoaderComponent& loader : image.loaders)
        list("loader", loader);
    print_line(QStringLiteral("wrote %1 (%2 bytes)").arg(options->output).arg(bytes->size()));
    return 0;
}
