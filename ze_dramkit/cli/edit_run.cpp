#include "cli/edit_run.h"

#include "cli/exit_error.h"
#include "cli/output.h"
#include "image/ddr_param_file.h"

EditRun::EditRun(const QString& given_chip, const QString& path, const QStringList& names,
                 bool forced)
    : given_chip_(given_chip)
    , path_(path)
    , chip_(chip_for_path(given_chip, path)) {
    // Reading the tables of thousands of rows takes as long as a dump; both run at once.
    if (!forced)
        rules_ = std::async(std::launch::async, &ValueRules::for_chip, chip_, names);
}

void EditRun::store(const OpenedImage& image, const QList<Edit>& edits, const ImageWriter& writer) {
    if (image.is_loader() && given_chip_.isEmpty() && !path_names_chip(path_)) {
        throw bad_input(QStringLiteral("%1: a loader is packed again with its chip's options; "
                                       "name the chip with --chip")
                            .arg(path_));
    }
    QStringList refusals;
    for (const Edit& edit : edits) {
        if (!image.params.contains(edit.first))
            refusals.append(
                QStringLiteral("%1: no such parameter in %2").arg(edit.first, image.path));
    }
    if (rules_.valid() && refusals.isEmpty()) {
        const ValueRules rules = rules_.get();
        for (const Edit& edit : edits) {
            const QString why = rules.refusal(edit.first, edit.second, image.params);
            if (!why.isEmpty())
                refusals.append(why);
        }
    }
    if (!refusals.isEmpty()) {
        throw bad_input(QStringLiteral("%1 is left as it was (chip %2):\n  %3")
                            .arg(image.path, chip_, refusals.join(QStringLiteral("\n  "))));
    }

    // The dump's lines with the new values in their places: the apply file is written from the
    // dump's text, without a set of thousands of strings; a name given twice takes its last.
    QList<ParamText::Entry> lines = image.params.entries();
    for (const Edit& edit : edits)
        lines[image.params.place(edit.first)].second = edit.second;
    const QString apply_text = ddr_param_file::apply_text(lines);
    writer.write(image, apply_text, chip_);
    QString report = modify_ddr_bin::change_report(image.params, ParamText(apply_text));
    if (!report.endsWith(QLatin1Char('\n')))
        report += QLatin1Char('\n');
    output::write(report);
}
