/*
 * Turns a path into the parameters dumped from that file, and picks a chip from the path when the
 * caller gives none. A loader is unpacked first and its 471 component dumped; any other file is
 * dumped directly. A refused input, a failed unpack or a failed dump leaves as an exception, so a
 * returned image has been through a dump that reported no failure.
 */
#include "cli/opened_image.h"

#include "cli/engine_failure.h"
#include "params/chip_table.h"

#include <QFileInfo>

namespace {

QString first_chip_named_by(const QString& path) {
    for (const QString& chip : chip_table::chip_names()) {
        // The generic row is passed over so that an empty result means no specific chip matched;
        // path_names_chip relies on that.
        if (chip != chip_table::kGenericChip && modify_ddr_bin::check_chip_name(chip, path) == 0)
            return chip;
    }
    return QString();
}

void refuse_unusable_input(const QString& path) {
    const QFileInfo info(path);
    // Existence comes first because a missing path also fails isFile and would be reported as not
    // a regular file.
    if (!info.exists())
        throw engine_failure::exit_error(Failure{Failure::Kind::NotFound, path, QString()});
    if (!info.isFile())
        throw engine_failure::exit_error(Failure{Failure::Kind::NotRegularFile, path, QString()});
    if (!info.isReadable())
        throw engine_failure::exit_error(
            Failure{Failure::Kind::ReadFailed, path, QStringLiteral("permission denied")});
}

} // namespace

QString chip_for_path(const QString& given, const QString& path) {
    if (!given.isEmpty())
        return given;
    const QString named = first_chip_named_by(path);
    return named.isEmpty() ? chip_table::kGenericChip : named;
}

bool path_names_chip(const QString& path) {
    return !first_chip_named_by(path).isEmpty();
}

OpenedImage open_image(const QString& path, const QString& chip) {
    refuse_unusable_input(path);
    OpenedImage image;
    image.path = path;
    image.ddr_bin = path;
    if (modify_ddr_bin::check_if_loadr_file(path)) {
        const Outcome<LoaderRecord> unpacked = modify_ddr_bin::loader_unpack(path, chip);
        if (!unpacked.ok())
            throw engine_failure::exit_error(
                engine_failure::unpack_failure(unpacked.failure(), path));
        image.record = unpacked.value();
        image.header = modify_ddr_bin::get_loader_param(path);
        image.ddr_bin = image.record->value(loader_key::k471);
    }
    // A dump failure is reported against the path given, even when the file dumped is a loader's
    // component.
    DdrTextDump dump = modify_ddr_bin::get_ddr_param_text(image.ddr_bin, chip);
    if (dump.failure)
        throw engine_failure::exit_error(engine_failure::dump_failure(*dump.failure, path));
    image.params = std::move(dump.text);
    return image;
}
