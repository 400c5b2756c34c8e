#include "image/write_verify.h"

#include "image/safe_file.h"

#include "core/console_trace.h"
#include "core/file_write.h"
#include "core/tool_runner.h"
#include "image/unpack_listing.h"
#include "image/work_dir.h"
#include "image/work_dir_guard.h"
#include "params/effective_value.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace write_verify {
namespace {

// A folder of its own inside the work directory, so the dump file and the components of the
// open loader stay as they are.
Outcome<QTemporaryDir> scratch_folder() {
    if (std::optional<Failure> unusable = work_dir::prepare())
        return *unusable;
    QTemporaryDir scratch(work_dir::dir() + QStringLiteral("/.verify-XXXXXX"));
    if (!scratch.isValid())
        return Failure::of_reason(Failure::Kind::WriteFailed, scratch.path(),
                                  scratch.errorString());
    return Outcome<QTemporaryDir>(std::move(scratch));
}

// The scratch folder as the tools are given every path of the work directory: output/...
// for the window, not the absolute path that QTemporaryDir holds.
QString tool_path_of(const QTemporaryDir& scratch) {
    return work_dir::dir() + QLatin1Char('/') + QFileInfo(scratch.path()).fileName();
}

std::optional<Failure> dump_and_compare(const QString& ddr_bin, const QString& scratch,
                                        const QString& target, const DdrParamSet& asked) {
    const QString dump_file = scratch + QStringLiteral("/gen_param.txt");
    const ToolRun run = run_tool(work_dir::tool_path(QStringLiteral("dramkit")),
                                 {QStringLiteral("-g"), dump_file, ddr_bin});
    if (!run.succeeded())
        return run.failure();
    return compare(asked, modify_ddr_bin::read_param_file(dump_file), target);
}

} // namespace

std::optional<Failure> compare(const DdrParamSet& asked, const DdrParamSet& held,
                               const QString& target) {
    QStringList differing;
    for (const DdrParamSet::Entry& entry : asked.entries()) {
        const bool there = held.contains(entry.first);
        const QString value = held.value(entry.first);
        if (!there || !effective_value::same_value(entry.second, value))
            differing << entry.first + QStringLiteral(": ") + entry.second +
                             QStringLiteral(" => ") + (there ? value : QStringLiteral("?"));
    }
    if (differing.isEmpty())
        return std::nullopt;
    return Failure{Failure::Kind::VerifyMismatch, target, differing.join(QLatin1Char('\n'))};
}

std::optional<Failure> ddr_bin(const QString& written, const QString& target,
                               const DdrParamSet& asked) {
    trace_line(QStringLiteral("verify: ") + written);
    const Outcome<QTemporaryDir> scratch = scratch_folder();
    if (!scratch.ok())
        return scratch.failure();
    // Dumped as every DDR bin is: from the work directory, under a name ending in .bin.
    QString name = file_write::shortened_name(QFileInfo(target).fileName(), 200);
    if (!name.endsWith(QLatin1String(".bin")))
        name += QStringLiteral(".bin");
    const QString folder = tool_path_of(scratch.value());
    const QString copy = folder + QLatin1Char('/') + name;
    QFile source(written);
    if (!source.copy(copy))
        return Failure::of_file(Failure::Kind::WriteFailed, copy, source);
    return dump_and_compare(copy, folder, target, asked);
}

std::optional<Failure> loader(const QString& written, const QString& target,
                              const DdrParamSet& asked) {
    trace_line(QStringLiteral("verify: ") + written);
    const Outcome<QTemporaryDir> scratch = scratch_folder();
    if (!scratch.ok())
        return scratch.failure();
    const QString components = tool_path_of(scratch.value());
    const ToolRun run = run_tool(work_dir::tool_path(QStringLiteral("ldrjoin")),
                                 {QStringLiteral("unpack"), QStringLiteral("-i"), written,
                                  QStringLiteral("-o"), components});
    if (!run.succeeded())
        return run.failure();
    const Outcome<LoaderRecord> record = parse_unpack_listing(run.output, components);
    if (!record.ok()) {
        Failure failure = record.failure();
        failure.subject = written;
        return failure;
    }
    // Only the 471 component is read back; it must be a file of the read-back folder's own.
    const QString ddr = record.value().value(loader_key::k471);
    if (std::optional<Failure> stray = work_dir::require_own_file(ddr, components)) {
        stray->kind = Failure::Kind::BadListing;
        return stray;
    }
    return dump_and_compare(ddr, components, target, asked);
}

std::optional<Failure>
keep_if_verified(const ToolRun& run, const Check& check, const QString& temp, const QString& shown,
                 const QString& target, ReadBack read_back,
                 const std::function<std::optional<Failure>()>& before_commit) {
    safe_file::hold_again(temp);
    std::optional<Failure> failure;
    if (!run.succeeded())
        failure = run.failure();
    else if (read_back == ReadBack::Required)
        failure = check(temp, shown);
    else
        trace_line(QStringLiteral("read-back waived: ") + shown);
    if (!failure && before_commit)
        failure = before_commit();
    if (failure) {
        safe_file::discard(temp);
        // The tool named the temporary file it was given; the user knows the file it becomes.
        if (failure->subject == temp)
            failure->subject = shown;
        failure->detail.replace(temp, shown);
        failure->tool_line.replace(temp, shown);
        return failure;
    }
    return safe_file::commit(temp, target);
}

} // namespace write_verify
