#include "core/console_trace.h"
#include "core/tool_runner.h"
#include "image/ddr_param_file.h"
#include "image/modify_ddr_bin.h"
#include "image/regular_file.h"
#include "image/safe_file.h"
#include "image/work_dir.h"
#include "image/work_dir_guard.h"
#include "image/write_verify.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kTool = QStringLiteral("dramkit");

bool path_names_chip(const QString& path, const QString& chip) {
    return path.contains(chip.toLower());
}

Failure failed_write(const Failure& failure) {
    trace_line(QStringLiteral("dramkit apply failed: ") + failure.describe());
    return failure;
}

// The DDR-bin tool names a value it refuses by its line in the apply file ("FILE: line N: "),
// which holds the set one entry a line: the parameter is named in place of the scratch file.
Failure with_refused_parameter(Failure failure, const DdrParamSet& values) {
    const QString at = work_dir::apply_file() + QStringLiteral(": line ");
    const qsizetype start = failure.tool_line.indexOf(at);
    if (failure.kind != Failure::Kind::ToolFailed || start < 0)
        return failure;
    qsizetype end = start + at.size();
    while (end < failure.tool_line.size() && failure.tool_line.at(end).isDigit())
        ++end;
    const int line =
        QStringView(failure.tool_line).sliced(start + at.size(), end - start - at.size()).toInt();
    if (line < 1 || line > values.size())
        return failure;
    failure.parameter = values.entries().at(line - 1).first;
    if (QStringView(failure.tool_line).sliced(end).startsWith(QLatin1String(": ")))
        end += 2;
    failure.tool_line.remove(start, end - start);
    return failure;
}

Failure failed_dump(const Failure& failure) {
    trace_line(QStringLiteral("dramkit dump failed: ") + failure.describe());
    return failure;
}

// The dump file is created and removed again before the tool runs, so that a work folder
// the program cannot write is named as such rather than blamed on the DDR bin.
std::optional<Failure> dump_file_writable() {
    QFile probe(work_dir::dump_file());
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Failure::of_file(Failure::Kind::WriteFailed, work_dir::dump_file(), probe);
    probe.close();
    probe.remove();
    return std::nullopt;
}

// Dumps the DDR bin into the dump file, which is there exactly when nothing failed; a failure
// is traced.
std::optional<Failure> run_dump(const QString& ddr_bin_file_path) {
    // A FIFO or device is never handed to the tool, and no dump is written through a link.
    if (std::optional<Failure> refused = regular_file::refuse_special(ddr_bin_file_path);
        refused && refused->kind == Failure::Kind::NotRegularFile)
        return failed_dump(*refused);
    if (std::optional<Failure> unusable = work_dir::prepare())
        return failed_dump(*unusable);
    // A failed dump must leave no dump file, never the one of an earlier DDR bin; a link
    // there, a dangling one too, goes as well.
    if (std::optional<Failure> stuck = work_dir::clear_name(work_dir::dump_file()))
        return failed_dump(*stuck);
    if (std::optional<Failure> unwritable = dump_file_writable())
        return failed_dump(*unwritable);

    const QString tool = work_dir::tool_path(kTool);
    work_dir::make_tool_executable(tool);
    trace_line(
        QStringLiteral("%1 -g %2 \"%3\"").arg(tool, work_dir::dump_file(), ddr_bin_file_path));
    const ToolRun run =
        run_tool(tool, {QStringLiteral("-g"), work_dir::dump_file(), ddr_bin_file_path});
    if (!run.succeeded()) {
        // Whatever a failed tool left is no dump of this DDR bin.
        QFile::remove(work_dir::dump_file());
        return failed_dump(run.failure());
    }
    // A tool that says nothing is wrong and writes no dump has failed; it has not judged the
    // DDR bin, so the DDR bin is not called bad.
    if (!QFileInfo::exists(work_dir::dump_file())) {
        Failure silent{Failure::Kind::ToolFailed, tool};
        silent.cause = Failure::Cause::WroteNoDump;
        silent.exit_code = 0;
        return failed_dump(silent);
    }
    return std::nullopt;
}

} // namespace

int modify_ddr_bin::check_chip_name(const QString& chip_name, const QString& ddr_bin_file_path) {
    // Only the chip name is lower-cased: the path counts exactly as given, directories included.
    if (chip_name.contains(QLatin1Char('/'))) {
        const QStringList chips = chip_name.split(QLatin1Char('/'));
        for (const QString& chip : chips) {
            if (path_names_chip(ddr_bin_file_path, chip))
                return 0;
        }
        return -1;
    }
    if (chip_name != QLatin1String("NULL") && chip_name != QLatin1String("Other"))
        return path_names_chip(ddr_bin_file_path, chip_name) ? 0 : -1;
    return 0;
}

Outcome<DdrParamSet> ddr_param_file::dump_params(const QString& ddr_bin_file_path,
                                                 const QString& chip_name) {
    trace_line(chip_name + QLatin1Char(' ') + ddr_bin_file_path);
    if (std::optional<Failure> failure = run_dump(ddr_bin_file_path))
        return *failure;
    // A dump that cannot be read gave no parameters that can be known.
    const Outcome<QString> text = ddr_param_file::read_param_text(work_dir::dump_file());
    if (!text.ok())
        return failed_dump(text.failure());
    DdrParamSet params = modify_ddr_bin::parse_param_text(text.value());
    if (params.isEmpty())
        return Failure{Failure::Kind::NoParameters, ddr_bin_file_path, QString()};
    return params;
}

Outcome<DdrDump> modify_ddr_bin::get_ddr_params(const QString& ddr_bin_file_path,
                                                const QString& chip_name) {
    DdrDump dump;
    dump.check_code = check_chip_name(chip_name, ddr_bin_file_path);
    Outcome<DdrParamSet> params = ddr_param_file::dump_params(ddr_bin_file_path, chip_name);
    if (!params.ok())
        return params.failure();
    dump.params = std::move(params.value());
    return dump;
}

Outcome<QString> modify_ddr_bin::update_ddr_bin(const DdrParamSet& res_dict,
                                                const QString& ddr_bin_path,
                                                bool ddr_bin_path_rename,
                                                const WriteChecks& checks) {
    const QString shown = ddr_bin_path_rename ? output_path(ddr_bin_path) : ddr_bin_path;
    // A link is left a link: the file it points to is the one replaced.
    const QString target = safe_file::resolved_target(shown);
    if (!ddr_bin_path_rename) {
        if (const std::optional<Failure> refused = safe_file::refuse_unwritable(ddr_bin_path))
            return failed_write(*refused);
    }
    if (const std::optional<Failure> failure = ddr_param_file::write_apply_file(
            work_dir::apply_file(), ddr_param_file::apply_text(res_dict)))
        return failed_write(*failure);

    // A new file is always its owner's to write, whatever the input's mode; an overwritten
    // file keeps its own mode.
    const int mode = ddr_bin_path_rename ? (safe_file::file_mode(ddr_bin_path) | 0600) & 0777
                                         : safe_file::file_mode(target);
    const Outcome<QString> temp = safe_file::temp_copy(ddr_bin_path, target, mode);
    if (!temp.ok())
        return failed_write(temp.failure());

    const ToolRun run =
        run_tool(work_dir::tool_path(kTool), {work_dir::apply_file(), temp.value()});
    const DdrParamSet& asked = checks.asked ? *checks.asked : res_dict;
    const auto check = [&asked](const QString& written, const QString& named) {
        return write_verify::ddr_bin(written, named, asked);
    };
    if (const std::optional<Failure> failure = write_verify::keep_if_verified(
            run, check, temp.value(), shown, target, checks.read_back, checks.before_commit))
        return failed_write(with_refused_parameter(*failure, res_dict));
    return shown;
}

QString modify_ddr_bin::output_path(const QString& path) {
    const QString suffix = QStringLiteral(".bin");
    if (path.endsWith(suffix, Qt::CaseSensitive))
        return path.chopped(suffix.size()) + QStringLiteral("_new.bin");
    return path + QStringLiteral("_new.bin");
}

QString modify_ddr_bin::cpmpare_ddr_param() {
    return change_report(read_param_file(work_dir::dump_file()),
                         read_param_file(work_dir::apply_file()));
}

QString modify_ddr_bin::change_report(const DdrParamSet& before, const DdrParamSet& after) {
    QString report = QStringLiteral("ddr parameter modified\uFF1A\n");
    bool changed = false;
    for (const DdrParamSet::Entry& entry : before.entries()) {
        const QString now = after.value(entry.first);
        if (now != entry.second) {
            report += QStringLiteral("%1: %2 => %3\n").arg(entry.first, entry.second, now);
            changed = true;
        }
    }
    if (!changed)
        report += QStringLiteral("NULL");
    return report;
}
