#include "cli/edit_run.h"

#include "cli/exit_error.h"
#include "cli/output.h"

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

    DdrParamSet params = image.params.to_set();
    for (const Edit& edit : edits)
        params.insert(edit.first, edit.second);
    writer.write(image, params, chip_);
    QString report = modify_ddr_bin::cpmpare_ddr_param();
    if (!report.endsWith(QLatin1Char('\n')))
        report += QLatin1Char('\n');
    output::write(report);
}
