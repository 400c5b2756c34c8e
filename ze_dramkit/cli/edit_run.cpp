#include "edit_run.h"

#include "engine_failure.h"
#include "exit_error.h"
#include "output.h"
#include "params/effective_value.h"
#include "run_session.h"
#include "value_refusal.h"

#include <QJsonArray>

// `path` is the name the input is opened by and `shown` the one used in messages; they differ when
// the input is reached through another name.
EditRun::EditRun(ChosenChip chip, QString path, QString shown)
    : chip_(std::move(chip))
    , path_(std::move(path))
    , shown_(std::move(shown)) {}

void EditRun::start(const OpenedImage& image) {
    Outcome<ImageEdit> started = ImageEdit::start(image, chip_.name);
    if (!started.ok())
        throw engine_failure::exit_error(started.failure());
    edit_ = std::move(started.value());
}

void EditRun::write_over(const OpenedImage& board, QString board_shown) {
    replaced_ = &board;
    replaced_shown_ = std::move(board_shown);
}

QString EditRun::target(const WriteOptions& options) const {
    return replaced_ ? replaced_shown_ : target_path(options.target(), shown_);
}

void EditRun::write(const WriteOptions& options) {
    const WriteTarget target = replaced_ ? WriteTarget::to(replaced_->path) : options.target();
    const bool beside_or_over = target.kind != WriteTarget::Kind::Path;
    if (beside_or_over && path_ != shown_) {
        throw bad_input(QStringLiteral("%1: written only to a file named with -o, as zdk reaches "
                                       "this input through a name of its own")
                            .arg(shown_));
    }
    if (!beside_or_over && RunSession::holds_foreign_bytes(target.path))
        throw bad_input(QStringLiteral("%1: a new file's name must be UTF-8").arg(target.path));

    const OpenedImage& image = edit_.image();
    WriteRequest request{image.kind, target, QString(), options.read_back()};
    if (image.is_loader())
        request.pack_options = pack_options_for(image, chip_.name);
    request.replaced = replaced_;
    WritePlan plan = plan_write(edit_, request);
    if (options.forced())
        plan.waived.append(Waiver::ValueQuestion);
    const QList<EditProblem> left = plan.unwaived();
    // The chip decides the pack options: a wrong one is refused on its own, as it was chosen.
    for (const EditProblem& problem : left) {
        if (waiver_of(problem.kind) == Waiver::ChipWarning)
            throw bad_input(value_refusal(problem, QString(), shown_, chip_.reason));
    }
    QStringList refusals;
    for (const EditProblem& problem : left)
        refusals.append(
            value_refusal(problem, image.params.value(problem.name), shown_, chip_.reason));
    const QString shown_target = this->target(options);
    for (Failure failure : plan.refusals) {
        if (failure.subject == plan.target)
            failure.subject = shown_target;
        refusals.append(engine_failure::exit_error(failure).message);
    }
    // A target refused on its own is said as it stands.
    if (left.isEmpty() && refusals.size() == 1)
        throw bad_input(refusals.first());
    if (!refusals.isEmpty()) {
        throw bad_input(QStringLiteral("%1 is left as it was (chip %2):\n  %3")
                            .arg(shown_, chip_.name, refusals.join(QStringLiteral("\n  "))));
    }
    if (options.dry_run()) {
        dry_target_ = shown_target;
        report_ = modify_ddr_bin::change_report(image.params, edit_.values());
        if (image.is_loader())
            dropped_ = modify_ddr_bin::components_left_out(*image.record);
        return;
    }
    Written written = write_or_exit(edit_, plan, shown_target);
    written_ = shown_target;
    report_ = written.report;
    held_ = written.held;
    dropped_ = written.dropped;
}

void EditRun::say_values_not_held(const Command& command) const {
    if (!held_ || command.json())
        return;
    for (const DdrParamSet::Entry& entry : edit_.values().entries()) {
        const bool there = held_->contains(entry.first);
        if (there && effective_value::same_value(entry.second, held_->value(entry.first)))
            continue;
        output::write_error(QStringLiteral("zdk %1: %2 holds %3=%4, not %5 as asked\n")
                                .arg(command.name(), written_, entry.first,
                                     there ? held_->value(entry.first) : QStringLiteral("(none)"),
                                     entry.second));
    }
}

void EditRun::print(const Command& command, const QJsonObject& extra) const {
    say_values_not_held(command);
    const OpenedImage& image = edit_.image();
    if (command.json()) {
        QJsonArray changes;
        for (const DdrParamSet::Entry& entry : image.params.entries()) {
            const QString now = edit_.values().value(entry.first);
            if (now == entry.second)
                continue;
            QJsonObject change{{QStringLiteral("name"), entry.first},
                               {QStringLiteral("from"), entry.second},
                               {QStringLiteral("to"), now}};
            if (held_) {
                change.insert(QStringLiteral("held"), held_->contains(entry.first)
                                                          ? QJsonValue(held_->value(entry.first))
                                                          : QJsonValue());
            }
            changes.append(change);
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
    note_dropped(command, written_.isEmpty() ? dry_target_ : written_, dropped_,
                 !written_.isEmpty());
    if (command.quiet())
        return;
    QString report = report_;
    if (!report.endsWith(QLatin1Char('\n')))
        report += QLatin1Char('\n');
    print_after_write(written_, [&report] { output::write(report); });
}
