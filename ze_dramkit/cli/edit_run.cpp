#include "edit_run.h"

#include "engine_failure.h"
#include "exit_error.h"
#include "output.h"
#include "params/chip_table.h"
#include "params/value_rules.h"
#include "run_session.h"
#include "value_refusal.h"

#include <QJsonArray>

namespace {

// A control character shown as its code, so that the message itself stays one line.
QString visible(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (value_rules::holds_control_character(QStringView(&c, 1)))
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace

EditRun::EditRun(ChosenChip chip, QString path, QString shown)
    : chip_(std::move(chip))
    , path_(std::move(path))
    , shown_(std::move(shown)) {}

void EditRun::store(const OpenedImage& image, const QList<Edit>& edits,
                    const WriteOptions& options) {
    if (image.is_loader() && chip_.name == chip_table::kGenericChip) {
        throw bad_input(QStringLiteral("%1: a loader is packed again with its chip's options; "
                                       "name the chip with --chip")
                            .arg(shown_));
    }
    const WriteTarget& target = options.target();
    const bool beside_or_over = target.kind != WriteTarget::Kind::Path;
    if (beside_or_over && path_ != shown_) {
        throw bad_input(QStringLiteral("%1: written only to a file named with -o, as zdk reaches "
                                       "this input through a name of its own")
                            .arg(shown_));
    }
    if (!beside_or_over && RunSession::holds_foreign_bytes(target.path))
        throw bad_input(QStringLiteral("%1: a new file's name must be UTF-8").arg(target.path));

    QStringList refusals;
    for (const Edit& edit : edits) {
        if (value_rules::holds_control_character(edit.first) ||
            value_rules::holds_control_character(edit.second)) {
            refusals.append(QStringLiteral("%1=%2: a line break or other control character "
                                           "in the name or value")
                                .arg(visible(edit.first), visible(edit.second)));
        } else if (!image.params.contains(edit.first)) {
            refusals.append(QStringLiteral("%1: no such parameter in %2").arg(edit.first, shown_));
        }
    }
    if (!options.forced() && refusals.isEmpty()) {
        QStringList names;
        for (const Edit& edit : edits)
            names.append(edit.first);
        const Outcome<ValueRules> rules = ValueRules::for_chip(chip_.name, names);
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
                            .arg(shown_, chip_.name, refusals.join(QStringLiteral("\n  "))));
    }

    before_ = image.params;
    after_ = image.params;
    for (const Edit& edit : edits)
        after_.insert(edit.first, edit.second);
    WriteRequest request{image.kind, target, QString(), options.read_back()};
    if (image.is_loader())
        request.pack_options = pack_options_for(image, chip_.name);
    target_ = target_path(target, shown_);
    if (options.dry_run()) {
        if (const std::optional<Failure> refused = refuse_write_target(target_))
            throw engine_failure::exit_error(*refused);
        report_ = modify_ddr_bin::change_report(before_, after_);
        if (image.is_loader())
            dropped_ = modify_ddr_bin::components_left_out(*image.record);
        return;
    }
    written_ = target_;
    const Written written = write_or_exit(image, after_, request, written_);
    report_ = written.report;
    dropped_ = written.dropped;
}

void EditRun::print(const Command& command, const OpenedImage& image,
                    const QJsonObject& extra) const {
    if (command.json()) {
        QJsonArray changes;
        for (const DdrParamSet::Entry& entry : before_.entries()) {
            const QString now = after_.value(entry.first);
            if (now != entry.second) {
                changes.append(QJsonObject{{QStringLiteral("name"), entry.first},
                                           {QStringLiteral("from"), entry.second},
                                           {QStringLiteral("to"), now}});
            }
        }
        QJsonObject fields = extra;
        fields.insert(QStringLiteral("written"),
                      written_.isEmpty() ? QJsonValue() : QJsonValue(written_));
        fields.insert(QStringLiteral("changes"), changes);
        if (image.is_loader())
            fields.insert(QStringLiteral("dropped"), QJsonArray::fromStringList(dropped_));
        print_after_write(written_, [&] { command.print_json(shown_, image, chip_.name, fields); });
        return;
    }
    note_dropped(command, target_, dropped_, !written_.isEmpty());
    if (command.quiet())
        return;
    QString report = report_;
    if (!report.endsWith(QLatin1Char('\n')))
        report += QLatin1Char('\n');
    print_after_write(written_, [&report] { output::write(report); });
}
