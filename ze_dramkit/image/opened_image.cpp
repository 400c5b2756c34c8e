#include "image/opened_image.h"

#include "core/engine_context.h"
#include "image/ddr_param_file.h"
#include "image/regular_file.h"
#include "image/work_dir_guard.h"
#include "params/chip_table.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

namespace {

// What every open refuses before anything is read: a path with nothing there, a FIFO or
// device (even the loader test would block on one), a file the user cannot read, and a work
// folder that is not ours.
std::optional<Failure> refuse_before_open(const QString& path) {
    if (!QFileInfo::exists(path))
        return Failure{Failure::Kind::NotFound, path, QString()};
    if (std::optional<Failure> refused = regular_file::refuse_special(path))
        return refused;
    if (!QFileInfo(path).isReadable())
        return Failure::system(Failure::Kind::ReadFailed, path, EACCES);
    return work_dir::prepare();
}

} // namespace

OpenResult open_image(const QString& path, const QString& chip, OpenAs as) {
    OpenResult result{Failure{Failure::Kind::NotFound, path, QString()}};
    if (std::optional<Failure> refused = refuse_before_open(path)) {
        result.image = *refused;
        return result;
    }
    OpenedImage image;
    image.path = path;
    image.ddr_bin = path;
    Outcome<FileFingerprint> fingerprint = FileFingerprint::of(path);
    if (!fingerprint.ok()) {
        result.image = fingerprint.failure();
        return result;
    }
    image.fingerprint = fingerprint.value();
    const Outcome<bool> loader =
        as == OpenAs::Loader ? Outcome<bool>(true) : read_loader_magic(path);
    if (!loader.ok()) {
        result.image = loader.failure();
        return result;
    }
    if (loader.value()) {
        result.kind = image.kind = ImageKind::Loader;
        result.step = OpenStep::Unpack;
        Outcome<LoaderRecord> unpacked = modify_ddr_bin::loader_unpack(path, chip);
        if (!unpacked.ok()) {
            result.image = unpacked.failure();
            return result;
        }
        Outcome<LoaderHeader> header = modify_ddr_bin::get_loader_param(path);
        if (!header.ok()) {
            result.image = header.failure();
            return result;
        }
        image.header = std::move(header.value());
        image.record = std::move(unpacked.value());
        image.ddr_bin = image.record->value(loader_key::k471);
    }
    result.step = OpenStep::Dump;
    // The chip name check is made once, here, whatever the dump gives.
    result.check_code = modify_ddr_bin::check_chip_name(chip, image.ddr_bin);
    Outcome<DdrParamSet> dump = ddr_param_file::dump_params(image.ddr_bin, chip);
    if (!dump.ok()) {
        result.image = dump.failure();
        return result;
    }
    image.params = std::move(dump.value());
    result.image = std::move(image);
    return result;
}

Outcome<DdrParamSet> read_params_aside(const QString& path, const QString& chip) {
    if (std::optional<Failure> unusable = work_dir::prepare())
        return *unusable;
    const QTemporaryDir scratch(work_dir::dir() + QStringLiteral("/.aside-XXXXXX"));
    if (!scratch.isValid())
        return Failure::of_reason(Failure::Kind::WriteFailed, scratch.path(),
                                  scratch.errorString());
    const EngineContext editing = engine_context();
    EngineContext aside = editing;
    aside.work_dir = scratch.path();
    set_engine_context(aside);
    OpenResult opened = open_image(path, chip);
    set_engine_context(editing);
    if (!opened.image.ok()) {
        // The scratch folder is gone with this call; the image read is what failed.
        Failure failure = opened.image.failure();
        if (failure.subject.startsWith(aside.work_dir + QLatin1Char('/')))
            failure.subject = path;
        return failure;
    }
    return std::move(opened.image.value().params);
}

// The image must be a loader, because the record is dereferenced unchecked. A chip without extra
// options leaves a trailing blank.
QString pack_options_for(const OpenedImage& image, const QString& chip) {
    return image.record->value(loader_key::kPackParams) + QLatin1Char(' ') +
           chip_table::loader_pack_extra(chip).value_or(QString());
}
