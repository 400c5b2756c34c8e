/*
 * Packs the components of an unpacked loader into a new image with ldrjoin and puts it in place
 * only through the verifying step. Refusals come first, then the edited 471 component is copied
 * over the flash-data one, then the tool writes a temporary file. The caller must have written the
 * edit into the 471 component before the pack. The same record also tells which 473 components the
 * pack leaves out.
 */
#include "core/console_trace.h"
#include "core/tool_runner.h"
#include "image/modify_ddr_bin.h"
#include "image/pack_options.h"
#include "image/safe_file.h"
#include "image/unpack_listing.h"
#include "image/work_dir.h"
#include "image/write_verify.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Stands for a component the record lacks, whether the key is missing or holds this very text.
const QString kNull = QStringLiteral("null");

// Hands the failure back unchanged, so that a return can trace it in the same expression.
Failure pack_failed(const Failure& failure) {
    trace_line(QStringLiteral("ldrjoin pack failed: ") + failure.describe());
    return failure;
}

// The flash-data component must carry the edited DDR bin too.
std::optional<Failure> copy_over(const QString& from, const QString& to) {
    // Copying a file onto itself is skipped. Only the absolute paths are compared; links are not
    // resolved.
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return std::nullopt;
    if (!QFile::exists(from))
        return Failure{Failure::Kind::NotFound, from, QString()};
    // The copy is made in a temporary file first, so a copy that breaks off leaves the old
    // component whole.
    const Outcome<QString> temp = safe_file::temp_copy(from, to, safe_file::file_mode(from));
    if (!temp.ok())
        return temp.failure();
    return safe_file::commit(temp.value(), to);
}

} // namespace

Outcome<QString> modify_ddr_bin::loader_pack(const LoaderRecord& record, bool rename,
                                             const WriteChecks& checks) {
    const QString loader_path = record.value(loader_key::kFilePath);
    const QString flash_data = record.value(loader_key::kFlashData, kNull);
    const QString flash_boot = record.value(loader_key::kFlashBoot, kNull);
    if (flash_data == kNull)
        return pack_failed(
            Failure{Failure::Kind::BadListing, Failure::Cause::NoFlashData, loader_path});
    if (flash_boot == kNull)
        return pack_failed(
            Failure{Failure::Kind::BadListing, Failure::Cause::NoFlashBoot, loader_path});

    // A component replaced by a link since the unpack would be written through it.
    if (const std::optional<Failure> stray = check_unpacked_components(record))
        return pack_failed(*stray);

    // The name shown to the user and the file replaced differ when the name is a link: the first
    // is reported, the second written.
    const QString shown = rename ? output_path(loader_path) : loader_path;
    const QString target = safe_file::resolved_target(shown);
    if (!rename) {
        if (const std::optional<Failure> refused = safe_file::refuse_unwritable(loader_path))
            return pack_failed(*refused);
    }

    if (const std::optional<Failure> copied = copy_over(record.value(loader_key::k471), flash_data))
        return pack_failed(*copied);

    // The tool keeps the mode of the file it replaces: the new loader is its owner's to write,
    // an overwritten one keeps its own mode.
    const int mode =
        rename ? (safe_file::file_mode(loader_path) | 0600) & 0777 : safe_file::file_mode(target);
    // For a new file a loader of mode 0444 gives 0644: owner read and write are added, and the
    // mask keeps permission bits only.
    const Outcome<QString> temp = safe_file::temp_file(target, mode);
    if (!temp.ok())
        return pack_failed(temp.failure());
    // The tool is pointed at the temporary file, not the target. Its result is not tested here but
    // judged together with the read-back below.
    const ToolRun run = run_tool(work_dir::tool_path(QStringLiteral("ldrjoin")),
                                 pack_options::pack_arguments(record, temp.value()));
    // Values handed in by the caller win; otherwise the apply file of the work folder says what
    // the new loader should hold.
    const DdrParamSet asked =
        checks.asked ? *checks.asked : read_param_file(work_dir::apply_file());
    // Holds the asked values by reference, so it must not outlive this call.
    const auto check = [&asked](const QString& written, const QString& named) {
        return write_verify::loader(written, named, asked);
    };
    // The caller's before_commit goes along as the last word before the target is replaced, such
    // as a test that the input has not changed meanwhile.
    if (const std::optional<Failure> failure = write_verify::keep_if_verified(
            run, check, temp.value(), shown, target, checks.read_back, checks.before_commit))
        return pack_failed(*failure);
    return shown;
}

QStringList modify_ddr_bin::components_left_out(const LoaderRecord& record) {
    const QStringList packed = {record.value(loader_key::kFlashData, kNull),
                                record.value(loader_key::kFlashBoot, kNull)};
    QStringList left_out;
    for (const QString& key : {loader_key::k473_1, loader_key::k473_2, loader_key::k473_3}) {
        const QString path = record.value(key, kNull);
        // Paths are compared as text. A 473 component that is also the flash-data or flash-boot
        // path is packed and so not listed; another, say work/b.bin, is listed as b.bin.
        if (path != kNull && !packed.contains(path))
            left_out.append(QFileInfo(path).fileName());
    }
    return left_out;
}
