/*
 * Takes a loader image apart: the file is read, read_loader turns it into a LoaderImage, the
 * folder is made, each component of the three tables is written to its own file, and the listing
 * is printed. Nothing is created on disk until read_loader has accepted the image, and the listing
 * appears only when every write has succeeded. A failed write ends the run at that point, and the
 * components written before it stay in the folder.
 */
#include "unpack_command.h"

#include "formats/atomic_file.h"
#include "formats/console_output.h"
#include "formats/loader_format.h"

#include <QDir>

using namespace toolfmt;

namespace {

// Loader images are a few megabytes; anything far larger is refused without reading it.
constexpr qint64 kMaxLoaderSize = 64 * 1024 * 1024;

int fail(const QString& reason) {
    print_line(QStringLiteral("ldrjoin: Error: %1").arg(reason));
    return fault_code();
}

// The numbers are not padded: major 1 and minor 5 give "1.5", not "1.05".
QString version_text(const LoaderImage& image) {
    return QStringLiteral("%1.%2").arg(image.version_major).arg(image.version_minor);
}

// Two loader components give the short listing: three head lines, the four naming lines and a
// closing line. Any other count adds a fourth head line with the counts and ends with the last
// naming line.
QStringList listing(const QString& loader, const QString& dir, const LoaderImage& image) {
    QStringList lines;
    lines << QStringLiteral("ldrjoin unpack %1 into %2").arg(loader, dir);
    // The size shown here is the fixed header size, not that of the file. The merge version is
    // printed in hexadecimal without padding, so 259 appears as 0x103.
    lines << QStringLiteral("tag=%1 size=%2 version=%3 merge=0x%4 release=%5")
                 .arg(QString::fromLatin1(image.tag).trimmed())
                 .arg(kLoaderHeaderSize)
                 .arg(version_text(image))
                 .arg(image.merge_version, 0, 16)
                 .arg(image.release_time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    lines << QStringLiteral("chip=%1%2 sign=%3 rc4=%4")
                 .arg(image.family, image.chip_code)
                 .arg(image.sign_flag)
                 .arg(rc4_flag(image));
    const bool short_layout = image.loaders.size() == 2;
    if (!short_layout) {
        lines << QStringLiteral("entries 471=%1 472=%2 loader=%3")
                     .arg(image.entries_471.size())
                     .arg(image.entries_472.size())
                     .arg(image.loaders.size());
    }
    // Adds one line per component to the captured list; an empty table adds none. The file name
    // shown has to match the target name built in run_unpack.
    const auto name_all = [&](const char* kind, const QVector<LoaderComponent>& components) {
        for (const LoaderComponent& component : components) {
            // The name is filled in last, so a percent sign and digit inside it are not taken for
            // a place marker by a later arg call.
            lines << QStringLiteral("%1 size=%2 delay=%3 file=%4.bin")
                         .arg(QLatin1String(kind))
                         .arg(component.data.size())
                         .arg(component.delay)
                         .arg(component.name);
        }
    };
    name_all("471", image.entries_471);
    name_all("472", image.entries_472);
    name_all("loader", image.loaders);
    if (short_layout) {
        // The 2 stands for the loaders, whose count short_layout has already fixed: one 471 entry,
        // one 472 entry and two loaders give 4.
        lines << QStringLiteral("unpacked %1 components")
                     .arg(image.entries_471.size() + image.entries_472.size() + 2);
    }
    return lines;
}

} // namespace

int run_unpack(const QStringList& arguments) {
    QString loader_path;
    QString dir;
    // Options are read in pairs, and the loop condition keeps arguments[i + 1] in range. A last
    // word without a partner is not looked at here; the odd count is caught below. When an option
    // is repeated, its last value wins.
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("-i"))
            loader_path = arguments[i + 1];
        else if (arguments[i] == QLatin1String("-o"))
            dir = arguments[i + 1];
        else
            return fail(QStringLiteral("unknown option '%1'").arg(arguments[i]));
    }
    if (arguments.size() % 2 != 0 || loader_path.isEmpty() || dir.isEmpty())
        return fail(QStringLiteral("usage: ldrjoin unpack -i <loader> -o <dir>"));

    QString error;
    const std::optional<QByteArray> bytes = read_whole_file(loader_path, &error, kMaxLoaderSize);
    if (!bytes)
        return fail(error);
    const std::optional<LoaderImage> image = read_loader(*bytes, &error);
    if (!image)
        return fail(QStringLiteral("%1: %2").arg(loader_path, error));
    // The folder is the caller's to give: one that cannot be made is the system's fault.
    if (!QDir().mkpath(dir)) {
        // Called for its message alone: the exit code it returns is dropped in favour of the
        // system fault code.
        fail(QStringLiteral("cannot create %1").arg(dir));
        return kSystemFaultCode;
    }
    // The tables are visited through pointers to avoid copying component data, in the same order
    // as the listing names them.
    for (const QVector<LoaderComponent>* table :
         {&image->entries_471, &image->entries_472, &image->loaders}) {
        for (const LoaderComponent& component : *table) {
            const QString target = dir + QLatin1Char('/') + component.name + QLatin1String(".bin");
            if (!write_file_atomically(target, component.data, &error))
                return fail(error);
        }
    }
    for (const QString& line : listing(loader_path, dir, *image))
        print_line(line);
    return 0;
}
