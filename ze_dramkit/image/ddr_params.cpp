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

namespace {

const QString kTool = QStringLiteral("dramkit");

bool path_names_chip(const QString& path, const QString& chip) {
    return path.contains(chip.toLower());
}

Failure failed_write(const Failure& failure) {
    trace_line(QStringLiteral("dramkit apply failed: ") + failure.describe());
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
        return Failure{Failure::Kind::WriteFailed, work_dir::dump_file(), probe.errorString()};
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

namespace {

// The steps both readers of a dump share: the chip check, the trace, the tool run. `read`
// fills the dump from the dump file and tells whether it found any parameter.
template <typename Dump, typename Read>
Dump dumped(const QString& ddr_bin_file_path, const QString& chip_name, Read read) {
    Dump dump;
    dump.check_code = modify_ddr_bin::check_chip_name(chip_name, ddr_bin_file_path);
    trace_line(chip_name + QLatin1Char(' ') + ddr_bin_file_path);
    if (std::optional<Failure> failure = run_dump(ddr_bin_file_path)) {
        dump.failure = std::move(failure);
        return dump;
    }
    if (!read(dump))
        dump.failure = Failure{Failure::Kind::NoParameters, ddr_bin_file_path, QString()};
    return dump;
}

} // namespace

DdrDump modify_ddr_bin::get_ddr_params(const QString& ddr_bin_file_path, const QString& chip_name) {
    return dumped<DdrDump>(ddr_bin_file_path, chip_name, [](DdrDump& dump) {
        dump.params = read_param_file(work_dir::dump_file());
        return !dump.params.isEmpty();
    });
}

DdrTextDump modify_ddr_bin::get_ddr_param_text(const QString& ddr_bin_file_path,
                                               const QString& chip_name) {
    return dumped<DdrTextDump>(ddr_bin_file_path, chip_name, [](DdrTextDump& dump) {
        dump.text = ParamText::read(work_dir::dump_file());
        return !dump.text.isEmpty();
    });
}

Outcome<QString> modify_ddr_bin::update_ddr_bin(const DdrParamSet& res_dict,
                                                const QString& ddr_bin_path,
                                                bool ddr_bin_path_rename) {
    return update_ddr_bin_with_text(ddr_param_file::apply_text(res_dict), ddr_bin_path,
                                    ddr_bin_path_rename);
}

Outcome<QString> modify_ddr_bin::update_ddr_bin_with_text(const QString& apply_text,
                                                          const QString& ddr_bin_path,
                                                          bool ddr_bin_path_rename) {
    const QString shown = ddr_bin_path_rename ? output_path(ddr_bin_path) : ddr_bin_path;
    // A link is left a link: the file it points to is the one replaced.
    const QString target = safe_file::resolved_target(shown);
    if (!ddr_bin_path_rename) {
        if (const std::optional<Failure> refused = safe_file::refuse_unwritable(ddr_bin_path))
            return failed_write(*refused);
    }
    if (const std::optional<Failure> failure =
            ddr_param_file::write_apply_file(work_dir::apply_file(), apply_text))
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
    if (const std::optional<Failure> failure =
            write_verify::keep_if_verified(run, write_verify::ddr_bin, temp.value(), shown, target,
                                           write_verify::ReadBack::Required))
        return failed_write(*failure);
    return shown;
}

QString modify_ddr_bin::output_path(const QString& path) {
    const QString suffix = QStringLiteral(".bin");
    if (path.endsWith(suffix, Qt::CaseSensitive))
        return path.chopped(suffix.size()) + QStringLiteral("_new.bin");
    return path + QStringLiteral("_new.bin");
}

namespace {

// Both sides of a report list their names in the same order nearly always (the apply file is
// written from the dump), so each name is looked for at its own place first.
QStringView value_near(const ParamText& params, QStringView name, qsizetype place) {
    return params.value(name, place);
}

QStringView value_near(const DdrParamSet& params, QStringView name, qsizetype place) {
    const QList<DdrParamSet::Entry>& entries = params.entries();
    if (place < entries.size() && entries.at(place).first == name)
        return entries.at(place).second;
    const qsizetype found = params.place(name.toString());
    return found < 0 ? QStringView() : QStringView(entries.at(found).second);
}

template <typename Params> QString report_of(const Params& before, const Params& after) {
    QString report = QStringLiteral("ddr parameter modified\uFF1A\n");
    bool changed = false;
    const auto& entries = before.entries();
    for (qsizetype place = 0; place < entries.size(); ++place) {
        const QStringView name = entries.at(place).first;
        const QStringView was = entries.at(place).second;
        const QStringView now = value_near(after, name, place);
        if (now != was) {
            report += QStringLiteral("%1: %2 => %3\n").arg(name, was, now);
            changed = true;
        }
    }
    if (!changed)
        report += QStringLiteral("NULL");
    return report;
}

} // namespace

QString modify_ddr_bin::cpmpare_ddr_param() {
    // Both files are compared as views into their texts: no set of strings is built for a
    // report that names a few changes among thousands of parameters. A name given twice
    // counts with its last value, in the place where it first came.
    return change_report(ParamText::read(work_dir::dump_file()),
                         ParamText::read(work_dir::apply_file()));
}

QString modify_ddr_bin::change_report(const ParamText& before, const ParamText& after) {
    return report_of(before, after);
}

QString modify_ddr_bin::change_report(const DdrParamSet& before, const DdrParamSet& after) {
    return report_of(before, after);
}
