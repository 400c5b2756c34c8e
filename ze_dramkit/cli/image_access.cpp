#include "image_access.h"

#include "engine_failure.h"
#include "params/chip_table.h"

namespace {

QString first_chip_named_by(const QString& path) {
    for (const QString& chip : chip_table::chip_names()) {
        if (chip != chip_table::kGenericChip && modify_ddr_bin::check_chip_name(chip, path) == 0)
            return chip;
    }
    return QString();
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

OpenedImage open_or_exit(const QString& path, const QString& chip) {
    OpenResult opened = open_image(path, chip);
    if (opened.image.ok())
        return std::move(opened.image.value());
    const Failure& failure = opened.image.failure();
    switch (opened.step) {
    case OpenStep::Refused:
        throw engine_failure::exit_error(failure);
    case OpenStep::Unpack:
        throw engine_failure::exit_error(engine_failure::unpack_failure(failure, path));
    case OpenStep::Dump:
        break;
    }
    throw engine_failure::exit_error(engine_failure::dump_failure(failure, path));
}

QString target_path(const OpenedImage& image, const WriteTarget& target) {
    switch (target.kind) {
    case WriteTarget::Kind::InPlace:
        return image.path;
    case WriteTarget::Kind::BesideInput:
        return modify_ddr_bin::output_path(image.path);
    case WriteTarget::Kind::Path:
        break;
    }
    return target.path;
}

Written write_or_exit(const OpenedImage& image, const DdrParamSet& values,
                      const WriteRequest& request) {
    Outcome<Written> written = write_image(image, values, request);
    if (written.ok())
        return std::move(written.value());
    throw engine_failure::write_error(written.failure(), target_path(image, request.target));
}
