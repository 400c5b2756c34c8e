#include "cli/edit_run.h"

#include "cli/exit_error.h"
#include "cli/output.h"
#include "cli/value_rules.h"

namespace edit_run {

QString chip_for_edit(const QString& given, const QString& path, bool is_loader) {
    if (is_loader && given.isEmpty() && !path_names_chip(path)) {
        throw bad_input(QStringLiteral("%1: a loader is packed again with its chip's options; "
                                       "name the chip with --chip")
                            .arg(path));
    }
    return chip_for_path(given, path);
}

void store(const OpenedImage& image, const QList<Edit>& edits, const QString& chip,
           const ImageWriter& writer) {
    QStringList refusals;
    for (const Edit& edit : edits) {
        if (!image.params.contains(edit.first))
            refusals.append(
                QStringLiteral("%1: no such parameter in %2").arg(edit.first, image.path));
    }
    if (!writer.forced() && refusals.isEmpty()) {
        const ValueRules rules = ValueRules::for_chip(chip);
        for (const Edit& edit : edits) {
            const QString why = rules.refusal(edit.first, edit.second, image.params);
            if (!why.isEmpty())
                refusals.append(why);
        }
    }
    if (!refusals.isEmpty()) {
        throw bad_input(QStringLiteral("%1 is left as it was (chip %2):\n  %3")
                            .arg(image.path, chip, refusals.join(QStringLiteral("\n  "))));
    }

    DdrParamSet params = image.params;
    for (const Edit& edit : edits)
        params.insert(edit.first, edit.second);
    writer.write(image, params, chip);
    QString report = modify_ddr_bin::cpmpare_ddr_param();
    if (!report.endsWith(QLatin1Char('\n')))
        report += QLatin1Char('\n');
    output::write(report);
}

} // namespace edit_run
