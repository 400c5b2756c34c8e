/*
 * Reads a freshly written image back through the tools and lets it replace its target only if the
 * asked values are found in it. A loader is first unpacked to get at its 471 component; from there
 * both kinds of image go through dump_and_compare. The asked values are read from the apply file
 * at the time of the check, so that file must still hold what the write used. The target passed to
 * the checks serves only to name the subject of a mismatch.
 */
#include "image/write_verify.h"

#include "image/safe_file.h"

#include "core/console_trace.h"
#include "core/tool_runner.h"
#include "image/unpack_listing.h"
#include "image/work_dir.h"
#include "image/work_dir_guard.h"
#include "params/effective_value.h"

#include <QTemporaryDir>

namespace write_verify {
namespace {

// A folder of its own inside the work directory, so the dump file and the components of the
// open loader stay as they are.
std::optional<QTemporaryDir> scratch_folder(Failure* failure) {
    // Must come first: QTemporaryDir does not create missing parent folders.
    if (std::optional<Failure> unusable = work_dir::prepare()) {
        *failure = *unusable;
        return std::nullopt;
    }
    std::optional<QTemporaryDir> scratch(std::in_place,
                                         work_dir::dir() + QStringLiteral("/.verify-XXXXXX"));
    if (!scratch->isValid()) {
        *failure = Failure{Failure::Kind::WriteFailed, scratch->path(), scratch->errorString()};
        return std::nullopt;
    }
    return scratch;
}

std::optional<Failure> dump_and_compare(const QString& ddr_bin, const QString& scratch,
                                        const QString& target) {
    const QString dump_file = scratch + QStringLiteral("/gen_param.txt");
    const ToolRun run = run_tool(work_dir::tool_path(QStringLiteral("dramkit")),
                                 {QStringLiteral("-g"), dump_file, ddr_bin});
    // The dump file is read only after a successful run, so a failed tool is reported as such and
    // not as a mismatch.
    if (!run.succeeded())
        return run.failure();
    return compare(modify_ddr_bin::read_param_file(work_dir::apply_file()),
                   modify_ddr_bin::read_param_file(dump_file), target);
}

} // namespace

// Walks only the asked names, so extra names in held do not matter: asked A=3 against held A=3,
// B=7 passes. With nothing asked there is no failure.
std::optional<Failure> compare(const DdrParamSet& asked, const DdrParamSet& held,
                               const QString& target) {
    for (const DdrParamSet::Entry& entry : asked.entries()) {
        if (!held.contains(entry.first) ||
            !effective_value::same_value(entry.second, held.value(entry.first)))
            return Failure{Failure::Kind::VerifyMismatch, target,
                           entry.first + QLatin1Char('=') + entry.second};
    }
    return std::nullopt;
}

std::optional<Failure> ddr_bin(const QString& written, const QString& target) {
    trace_line(QStringLiteral("verify: ") + written);
    Failure failure{};
    // Has to stay alive until the comparison is done, since its destructor deletes the folder with
    // the dump in it.
    const std::optional<QTemporaryDir> scratch = scratch_folder(&failure);
    if (!scratch)
        return failure;
    return dump_and_compare(written, scratch->path(), target);
}

std::optional<Failure> loader(const QString& written, const QString& target) {
    trace_line(QStringLiteral("verify: ") + written);
    Failure failure{};
    const std::optional<QTemporaryDir> scratch = scratch_folder(&failure);
    if (!scratch)
        return failure;
    // The components and the later dump share this one folder, which goes away when the function
    // returns.
    const QString components = scratch->path();
    const ToolRun run = run_tool(work_dir::tool_path(QStringLiteral("ldrjoin")),
                                 {QStringLiteral("unpack"), QStringLiteral("-i"), written,
                                  QStringLiteral("-o"), components});
    if (!run.succeeded())
        return run.failure();
    const Outcome<LoaderRecord> record = parse_unpack_listing(run.output, components);
    if (!record.ok())
        return Failure{Failure::Kind::BadListing, written, record.failure().describe()};
    // Only the 471 component is read back; it must be a file of the read-back folder's own.
    const QString ddr = record.value().value(loader_key::k471);
    // Parsing checked only the text of the name, so the entry on disk is examined here before the
    // dump tool opens it.
    if (std::optional<Failure> stray = work_dir::require_own_file(ddr, components))
        return Failure{Failure::Kind::BadListing, ddr, stray->detail};
    return dump_and_compare(ddr, components, target);
}

std::optional<Failure>
keep_if_verified(const ToolRun& run,
                 std::optional<Failure> (*check)(const QString&, const QString&),
                 const QString& temp, const QString& shown, const QString& target) {
    // The check runs only after a successful tool run; otherwise the run's own failure takes its
    // place. Both kinds then leave through the same branch, and commit is reached only when there
    // is none.
    if (const std::optional<Failure> failure =
            run.succeeded() ? check(temp, shown) : run.failure()) {
        safe_file::discard(temp);
        return failure;
    }
    return safe_file::commit(temp, target);
}

} // namespace write_verify
