#include "edit_run.h"

#include "engine_failure.h"
#include "exit_error.h"
#include "output.h"
#include "params/value_rules.h"
#include "value_refusal.h"

EditRun::EditRun(const QString& given_chip, const QString& path)
    : given_chip_(given_chip)
    , path_(path)
    , chip_(chip_for_path(given_chip, path)) {}

void EditRun::store(const OpenedImage& image, const QList<Edit>& edits,
                    const WriteOptions& options) const {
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
    if (!options.forced() && refusals.isEmpty()) {
        const Outcome<ValueRules> rules = ValueRules::for_chip(chip_);
        if (!rules.ok())
            throw engine_failure::exit_error(rules.failure());
        for (const Edit& edit : edits) {
            const QString file_value = image.params.value(edit.first);
            if (const std::optional<ValueProblem> problem =
                    rules.value().problem(edit.first, edit.second, file_value))
                refusals.append(value_refusal(edit.first, edit.second, file_value, *problem));
        }
    }
    if (!refusals.isEmpty()) {
        throw bad_input(QStringLiteral("%1 is left as it was (chip %2):\n  %3")
                            .arg(image.path, chip_, refusals.join(QStringLiteral("\n  "))));
    }

    DdrParamSet values = image.params;
    for (const Edit& edit : edits)
        values.insert(edit.first, edit.second);
    WriteRequest request{image.kind, options.target(), QString()};
    if (image.is_loader())
        request.pack_options = pack_options_for(image, chip_);
    QString report = write_or_exit(image, values, request).report;
    if (!report.endsWith(QLatin1Char('\n')))
        report += QLatin1Char('\n');
    output::write(report);
}
