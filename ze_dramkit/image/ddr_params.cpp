#include "core/console_trace.h"
#include "core/tool_runner.h"
#include "image/ddr_param_file.h"
#include "image/file_copy.h"
#include "image/modify_ddr_bin.h"
#include "image/work_dir.h"

#include <QFile>
#include <QHash>

namespace {

const QString kTool = QStringLiteral("dramkit");

bool path_names_chip(const QString& path, const QString& chip) {
    return path.contains(chip.toLower());
}

WriteOutcome failed_write(const QString& reason) {
    trace_line(QStringLiteral("dramkit apply failed: ") + reason);
    return WriteOutcome{QString(), reason};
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

DdrDump modify_ddr_bin::get_ddr_params(const QString& ddr_bin_file_path, const QString& chip_name) {
    DdrDump dump;
    dump.check_code = check_chip_name(chip_name, ddr_bin_file_path);
    trace_line(chip_name + QLatin1Char(' ') + ddr_bin_file_path);

    work_dir::ensure();
    // A failed dump must leave no dump file, never the one of an earlier DDR bin.
    if (QFile::exists(work_dir::dump_file()) && !QFile::remove(work_dir::dump_file())) {
        trace_line(QStringLiteral("dramkit dump failed: %1 could not be removed")
                       .arg(work_dir::dump_file()));
        return dump;
    }

    const QString tool = work_dir::tool_path(kTool);
    work_dir::make_tool_executable(tool);
    trace_line(
        QStringLiteral("%1 -g %2 \"%3\"").arg(tool, work_dir::dump_file(), ddr_bin_file_path));
    const ToolRun run =
        run_tool(tool, {QStringLiteral("-g"), work_dir::dump_file(), ddr_bin_file_path});
    if (!run.started) {
        dump.unrunnable_tool = tool;
        trace_line(QStringLiteral("dramkit dump failed: ") + run.failure_reason());
    }

    dump.params = modify_ddr_bin::read_param_file(work_dir::dump_file());
    return dump;
}

WriteOutcome modify_ddr_bin::update_ddr_bin(const DdrParamSet& res_dict,
                                            const QString& ddr_bin_path, bool ddr_bin_path_rename) {
    const QString written = ddr_param_file::write_apply_file(work_dir::apply_file(), res_dict);
    if (!written.isEmpty())
        return failed_write(written);

    QString target = ddr_bin_path;
    if (ddr_bin_path_rename) {
        target = output_path(ddr_bin_path);
        if (QFile::exists(target))
            QFile::remove(target);
        const QString copy_failure = copy_file(ddr_bin_path, target);
        if (!copy_failure.isEmpty())
            return failed_write(copy_failure);
    }

    const ToolRun run = run_tool(work_dir::tool_path(kTool), {work_dir::apply_file(), target});
    if (!run.succeeded()) {
        // An unchanged copy left beside the input would pass for a generated DDR bin.
        if (ddr_bin_path_rename)
            QFile::remove(target);
        return failed_write(run.failure_reason());
    }
    return WriteOutcome{target, QString()};
}

QString modify_ddr_bin::output_path(const QString& path) {
    const QString suffix = QStringLiteral(".bin");
    if (path.endsWith(suffix, Qt::CaseSensitive))
        return path.chopped(suffix.size()) + QStringLiteral("_new.bin");
    return path + QStringLiteral("_new.bin");
}

QString modify_ddr_bin::cpmpare_ddr_param() {
    // Both files are compared as views into their texts: no set of strings is built for a
    // report that names a few changes among thousands of parameters.
    const QString before_text = ddr_param_file::read_param_text(work_dir::dump_file());
    const QString after_text = ddr_param_file::read_param_text(work_dir::apply_file());
    const QList<ddr_param_file::ParamLine> before = ddr_param_file::param_lines(before_text);
    const QList<ddr_param_file::ParamLine> after_lines = ddr_param_file::param_lines(after_text);

    // A name given twice counts with its last value, in the place where it first came.
    QHash<QStringView, QStringView> after;
    after.reserve(after_lines.size());
    for (const ddr_param_file::ParamLine& line : after_lines)
        after.insert(line.first, line.second);
    QHash<QStringView, QStringView> unreported;
    unreported.reserve(before.size());
    for (const ddr_param_file::ParamLine& line : before)
        unreported.insert(line.first, line.second);

    QString report = QStringLiteral("ddr parameter modified\uFF1A\n");
    bool changed = false;
    for (const ddr_param_file::ParamLine& line : before) {
        const auto entry = unreported.constFind(line.first);
        if (entry == unreported.cend())
            continue;
        const QStringView was = *entry;
        unreported.erase(entry);
        const QStringView now = after.value(line.first);
        if (now != was) {
            report += QStringLiteral("%1: %2 => %3\n").arg(line.first, was, now);
            changed = true;
        }
    }
    if (!changed)
        report += QStringLiteral("NULL");
    return report;
}
