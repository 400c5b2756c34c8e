/*
 * Holds the edited parameter set of one opened image beside the set as opened, and turns it into a
 * checked write. Every stored change goes through a journal of steps, of which the first done_ are
 * applied, so undo and redo move that count and replay values. Problems are worked out afresh from
 * the current values on request. plan_write joins them with the target's refusals, and write_image
 * plans again before it hands anything to the writer.
 */
#include "image/image_edit.h"

#include "core/console_trace.h"
#include "image/safe_file.h"
#include "image/value_writer.h"
#include "params/chip_table.h"

namespace {

EditProblem::Kind problem_kind(ValueProblem::Kind kind) {
    using Kind = ValueProblem::Kind;
    switch (kind) {
    case Kind::NotListed:
        return EditProblem::Kind::NotListed;
    case Kind::Fixed:
        return EditProblem::Kind::Fixed;
    case Kind::NotWholeNumber:
        return EditProblem::Kind::NotWholeNumber;
    case Kind::RangeUnreadable:
        return EditProblem::Kind::RangeUnreadable;
    case Kind::Notation:
        return EditProblem::Kind::Notation;
    case Kind::OutOfRange:
        break;
    }
    return EditProblem::Kind::OutOfRange;
}

// What the target refuses before any tool runs; a lock, or a change on disk after this, is
// met by the write itself.
QList<Failure> target_refusals(const QString& target) {
    // At most one refusal comes back: a target refused outright is not resolved or tested for
    // writing.
    QList<Failure> refusals;
    if (std::optional<Failure> refused = refuse_write_target(target)) {
        refusals.append(*refused);
        return refusals;
    }
    if (std::optional<Failure> unwritable =
            safe_file::refuse_unwritable(safe_file::resolved_target(target)))
        refusals.append(*unwritable);
    return refusals;
}

} // namespace

// None means that the problem cannot be waived: WritePlan::unwaived keeps it whatever the user has
// agreed to.
Waiver waiver_of(EditProblem::Kind kind) {
    using Kind = EditProblem::Kind;
    switch (kind) {
    case Kind::OutOfRange:
    case Kind::NotListed:
    case Kind::Notation:
    case Kind::Fixed:
        return Waiver::ValueQuestion;
    case Kind::HeaderChip:
    case Kind::LoaderWithoutChip:
        return Waiver::ChipWarning;
    case Kind::ControlCharacter:
    case Kind::UnknownName:
    case Kind::NotWholeNumber:
    case Kind::RangeUnreadable:
        break;
    }
    return Waiver::None;
}

// values_ is copied from the member, as the parameter has been moved from by then; this needs
// image_ declared before values_, since members are initialised in declaration order.
ImageEdit::ImageEdit(OpenedImage image, QString chip, ValueRules rules)
    : opened_(true)
    , image_(std::move(image))
    , chip_(std::move(chip))
    , rules_(std::move(rules))
    , values_(image_.params) {}

Outcome<ImageEdit> ImageEdit::start(OpenedImage image, const QString& chip) {
    Outcome<ValueRules> rules = ValueRules::for_chip(chip);
    if (!rules.ok())
        return rules.failure();
    return ImageEdit(std::move(image), chip, std::move(rules.value()));
}

// No value means that the name is absent, which differs from a name holding an empty string.
void ImageEdit::put(const QString& name, const std::optional<QString>& value) {
    if (value)
        values_.insert(name, *value);
    else
        values_.remove(name);
}

// Puts a whole batch in as one undo step and returns whether anything changed. Each value is
// applied at once, so a name repeated in the batch sees the earlier entry's value as its `before`.
bool ImageEdit::store(const QList<QPair<QString, QString>>& values, EditChange::Origin origin) {
    QList<EditChange> step;
    for (const auto& [name, value] : values) {
        std::optional<QString> before;
        if (values_.contains(name))
            before = values_.value(name);
        // Emptying a name the image never had takes it out again: X added as 5 and then set to
        // empty goes from 5 to absent. A command's empty value is kept as given.
        std::optional<QString> after = value;
        if (value.isEmpty() && !image_.params.contains(name) &&
            origin != EditChange::Origin::Command)
            after.reset();
        if (before == after)
            continue;
        put(name, after);
        step.append(EditChange{name, before, after, origin});
    }
    if (step.isEmpty())
        return false;
    // Steps that were undone are dropped before the new one goes in: with three steps and two
    // undone, done_ is 1, the journal is cut to one step, and the new one makes done_ 2.
    journal_.resize(done_);
    journal_.append(step);
    ++done_;
    return true;
}

bool ImageEdit::store(const QString& name, const QString& value, EditChange::Origin origin) {
    return store(QList<QPair<QString, QString>>{{name, value}}, origin);
}

// problems_of passes these values to the rules along with the name. They are outside the journal,
// so undo does not take them back.
void ImageEdit::accept_listed(const QString& name, const QString& value) {
    if (!also_listed_.value(name).contains(value))
        also_listed_[name].append(value);
}

QList<EditChange> ImageEdit::undo() {
    if (!can_undo())
        return {};
    // The reference stays valid through the loop because put touches only values_, not the
    // journal.
    const QList<EditChange>& step = journal_.at(--done_);
    // Backwards, for names repeated within a step: after A went 1 to 2 and 2 to 3, this restores 2
    // and then 1, where forward order would end at 2.
    for (auto change = step.crbegin(); change != step.crend(); ++change)
        put(change->name, change->before);
    return step;
}

QList<EditChange> ImageEdit::redo() {
    if (!can_redo())
        return {};
    const QList<EditChange>& step = journal_.at(done_++);
    for (const EditChange& change : step)
        put(change.name, change.after);
    return step;
}

// Searches applied steps only, newest first, so a change that was undone does not count.
std::optional<EditChange> ImageEdit::last_change(const QString& name) const {
    for (qsizetype step = done_ - 1; step >= 0; --step) {
        const QList<EditChange>& changes = journal_.at(step);
        for (auto change = changes.crbegin(); change != changes.crend(); ++change) {
            if (change->name == name)
                return *change;
        }
    }
    return std::nullopt;
}

QList<EditProblem> ImageEdit::problems_of(const QString& name, const QString& value) const {
    using Kind = EditProblem::Kind;
    // Tested ahead of the exemption for the file's own values, so a control character is reported
    // even when the image itself holds it; nothing else is then asked of the entry.
    if (value_rules::holds_control_character(name) || value_rules::holds_control_character(value))
        return {EditProblem{Kind::ControlCharacter, name, value, QString()}};
    QList<EditProblem> found;
    if (!image_.params.contains(name)) {
        // A name the image lacks is questioned only if its latest applied change came from a
        // command; other origins pass here and go on to the value rules.
        const std::optional<EditChange> change = last_change(name);
        if (change && change->origin == EditChange::Origin::Command)
            found.append(EditProblem{Kind::UnknownName, name, value, QString()});
    }
    // The file's own value stands as the file holds it, whatever the tables say of it now.
    if (image_.params.contains(name) && image_.params.value(name) == value)
        return found;
    if (const std::optional<ValueProblem> problem =
            rules_.problem(name, value, image_.params.value(name), also_listed_.value(name)))
        found.append(EditProblem{problem_kind(problem->kind), name, value, problem->effective});
    return found;
}

QList<EditProblem> ImageEdit::chip_problems(const OpenedImage& image, const QString& chip) {
    using Kind = EditProblem::Kind;
    if (!image.is_loader())
        return {};
    if (chip == chip_table::kGenericChip)
        return {EditProblem{Kind::LoaderWithoutChip, QString(), QString(), chip}};
    // A loader without a parsed header gives nothing to compare, so it raises no chip problem.
    if (image.header && !chip_table::row_has_chip_code(chip, image.header->emSupportChip))
        return {EditProblem{Kind::HeaderChip, QString(), image.header->emSupportChip, chip}};
    return {};
}

QList<EditProblem> ImageEdit::problems() const {
    QList<EditProblem> found = chip_problems(image_, chip_);
    for (const DdrParamSet::Entry& entry : values_.entries())
        found.append(problems_of(entry.first, entry.second));
    return found;
}

QList<EditProblem> WritePlan::unwaived() const {
    QList<EditProblem> left;
    for (const EditProblem& problem : problems) {
        const Waiver waiver = waiver_of(problem.kind);
        if (waiver == Waiver::None || !waived.contains(waiver))
            left.append(problem);
    }
    return left;
}

WritePlan plan_write(const ImageEdit& edit, const WriteRequest& request) {
    WritePlan plan;
    plan.request = request;
    plan.values = edit.values();
    // Gathered before the early returns, so a refused plan still carries its problems.
    plan.problems = edit.problems();
    // Nothing opened gives no path to derive a target from, so the plan ends here with its target
    // unset.
    if (!edit.is_open()) {
        plan.refusals.append(
            Failure{Failure::Kind::NotFound, Failure::Cause::NothingOpened, QString()});
        return plan;
    }
    if (request.as == ImageKind::Loader && !edit.image().record) {
        plan.refusals.append(
            Failure{Failure::Kind::BadListing, Failure::Cause::NoLoaderOpened, edit.image().path});
        return plan;
    }
    plan.target = write_target_path(edit.image(), request);
    plan.refusals = target_refusals(plan.target);
    return plan;
}

Outcome<Written> write_image(const ImageEdit& edit, const WritePlan& plan) {
    // Planned anew so that edits made since the plan was shown, and the target's present state,
    // are what is judged; only the request and the waivers are taken from the old plan.
    WritePlan now = plan_write(edit, plan.request);
    now.waived = plan.waived;
    if (!now.refusals.isEmpty())
        return now.refusals.first();
    if (const QList<EditProblem> left = now.unwaived(); !left.isEmpty()) {
        Failure refused{Failure::Kind::ValuesRefused, now.target,
                        left.first().name + QLatin1Char('=') + left.first().value};
        refused.parameter = left.first().name;
        return refused;
    }
    Outcome<Written> written = write_values(edit.image(), now.values, now.request);
    if (!written.ok() || now.request.read_back == ReadBack::Required)
        return written;
    // A waived read-back still looks: what the file holds is what is reported.
    Outcome<DdrParamSet> held = read_params_aside(written.value().path, edit.chip());
    // The file is already written here, so a failed read is only traced and the result still
    // counts as a success. Otherwise the report compares the values as opened with those the file
    // now holds, not with those asked for.
    if (held.ok()) {
        written.value().report = modify_ddr_bin::change_report(edit.opened_values(), held.value());
        written.value().held = std::move(held.value());
    } else {
        trace_line(QStringLiteral("not read back: ") + held.failure().describe());
    }
    return written;
}
