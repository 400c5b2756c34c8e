/*
 * Reads a freshly written DDR bin or loader back with the tools and lets it replace the target
 * only if it holds the values asked for. keep_if_verified() drives this: it takes the finished
 * tool run and a check, either ddr_bin() or loader(), then commits or discards the temporary file.
 * Both checks work in a scratch folder of their own and end in dump_and_compare(), which sets a
 * new dump against the work directory's apply file. That file must therefore still hold the values
 * of this write when a check runs.
 */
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
std::optional<QTemporaryDir> scratch_folder(Failure* failure) {
    // Has to come first, since the temporary folder is made inside the work directory, which must
    // exist and be a real folder.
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

// The scratch folder as the tools are given every path of the work directory: output/...
// for the window, not the absolute path that QTemporaryDir holds.
QString tool_path_of(const QTemporaryDir& scratch) {
    // Only the last name is taken from the absolute path: /w/output/.verify-a1B2c3 becomes
    // output/.verify-a1B2c3 when the work directory is output.
    return work_dir::dir() + QLatin1Char('/') + QFileInfo(scratch.path()).fileName();
}

std::optional<Failure> dump_and_compare(const QString& ddr_bin, const QString& scratch,
                                        const QString& target) {
    const QString dump_file = scratch + QStringLiteral("/gen_param.txt");
    const ToolRun run = run_tool(work_dir::tool_path(QStringLiteral("dramkit")),
                                 {QStringLiteral("-g"), dump_file, ddr_bin});
    if (!run.succeeded())
        return run.failure();
    return compare(modify_ddr_bin::read_param_file(work_dir::apply_file()),
                   modify_ddr_bin::read_param_file(dump_file), target);
}

} // namespace

// Goes through the asked entries only, so a parameter that only the written file holds is no
// mismatch. Asked 1 and held 2 gives the line "name: 1 => 2"; a parameter not there at all gives
// "name: 1 => ?".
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

std::optional<Failure> ddr_bin(const QString& written, const QString& target) {
    trace_line(QStringLiteral("verify: ") + written);
    Failure failure{Failure::Kind::WriteFailed};
    // Must stay in scope until the comparison is done: QTemporaryDir removes the folder and its
    // files when destroyed.
    const std::optional<QTemporaryDir> scratch = scratch_folder(&failure);
    if (!scratch)
        return failure;
    // Dumped as every DDR bin is: from the work directory, under a name ending in .bin.
    QString name = file_write::shortened_name(QFileInfo(target).fileName(), 200);
    // Added after the shortening, which could otherwise cut it off. The test is case-sensitive, so
    // a name ending in .BIN gets .bin as well.
    if (!name.endsWith(QLatin1String(".bin")))
        name += QStringLiteral(".bin");
    const QString folder = tool_path_of(*scratch);
    const QString copy = folder + QLatin1Char('/') + name;
    QFile source(written);
    // QFile::copy() does not overwrite, which suits a folder just made. The dump then reads the
    // copy and not the file waiting to be committed.
    if (!source.copy(copy))
        return Failure{Failure::Kind::WriteFailed, copy, source.errorString()};
    return dump_and_compare(copy, folder, target);
}

std::optional<Failure> loader(const QString& written, const QString& target) {
    trace_line(QStringLiteral("verify: ") + written);
    Failure failure{Failure::Kind::WriteFailed};
    const std::optional<QTemporaryDir> scratch = scratch_folder(&failure);
    if (!scratch)
        return failure;
    const QString components = tool_path_of(*scratch);
    const ToolRun run = run_tool(work_dir::tool_path(QStringLiteral("ldrjoin")),
                                 {QStringLiteral("unpack"), QStringLiteral("-i"), written,
                                  QStringLiteral("-o"), components});
    if (!run.succeeded())
        return run.failure();
    // The component paths come from what the tool printed, not from a look into the folder, hence
    // the check of the one used below.
    const Outcome<LoaderRecord> record = parse_unpack_listing(run.output, components);
    if (!record.ok())
        return Failure{Failure::Kind::BadListing, written, record.failure().describe()};
    // Only the 471 component is read back; it must be a file of the read-back folder's own.
    const QString ddr = record.value().value(loader_key::k471);
    // A path one level deeper, such as a sub/ folder in the read-back folder, is refused too.
    if (std::optional<Failure> stray = work_dir::require_own_file(ddr, components))
        return Failure{Failure::Kind::BadListing, ddr, stray->detail};
    return dump_and_compare(ddr, components, target);
}

// The steps run in a fixed order, tool result, read-back, before_commit, commit, and the first
// failure ends them. `shown` is the name the check reports, while `target` is the path the commit
// replaces.
std::optional<Failure>
keep_if_verified(const ToolRun& run,
                 std::optional<Failure> (*check)(const QString&, const QString&),
                 const QString& temp, const QString& shown, const QString& target,
                 ReadBack read_back, const std::function<std::optional<Failure>()>& before_commit) {
    safe_file::hold_again(temp);
    std::optional<Failure> failure;
    if (!run.succeeded())
        failure = run.failure();
    else if (read_back == ReadBack::Required)
        failure = check(temp, shown);
    else
        trace_line(QStringLiteral("read-back waived: ") + shown);
    // Runs last, so that little time passes between what it checks and the commit. It also runs
    // when the read-back is waived; an empty function skips it.
    if (!failure && before_commit)
        failure = before_commit();
    // Whichever step failed, the temporary file is discarded and commit() is not reached.
    if (failure) {
        safe_file::discard(temp);
        return failure;
    }
    return safe_file::commit(temp, target);
}

} // namespace write_verify
