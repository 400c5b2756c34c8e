/*
 * Brings a board's changed values into the open release and keeps the state from which rows are
 * marked afterwards. carry() reads two other images, lets carry_merge sort the entries, fills
 * carried_ and conflicts_ and stores the values in the table; compare() fills compared_ and
 * changes no value. mark() only reads this state, so it has to be complete before mark_all_rows
 * runs. Taking a board value moves its entry from conflicts_ to carried_. A cancelled dialog or
 * failed read leaves the earlier state standing.
 */
#include "carry_over.h"

#include "busy_cursor.h"
#include "carry_dialog.h"
#include "editor_notifier.h"
#include "editor_texts.h"
#include "failure_text.h"
#include "image/opened_image.h"
#include "params/effective_value.h"

#include <QMenu>

// The table is the QObject parent and deletes this object with itself. The edit and the notifier
// are held by reference and must outlive it.
CarryOver::CarryOver(ParameterTable& table, ImageEdit& edit, EditorNotifier& notifier)
    : QObject(&table)
    , table_(table)
    , edit_(edit)
    , notifier_(notifier) {}

// Keeps a missing value apart from an empty one: the first is shown as the kNoValue text, the
// second as it is.
QString CarryOver::shown(const std::optional<QString>& value) const {
    return value ? *value : notifier_.text(editor_text::kNoValue);
}

void CarryOver::add_menu_entries(QMenu& menu, const QString& name) {
    menu.addSeparator();
    const auto conflict = conflicts_.constFind(name);
    // Taking is offered only when the board has a value, and take_board_value relies on this check
    // when it dereferences it.
    if (conflict != conflicts_.cend() && conflict->board_value) {
        QAction* take = menu.addAction(notifier_.text(editor_text::kTakeBoardValue));
        // The name is captured by value because the action may fire after this function has
        // returned and its reference is gone.
        connect(take, &QAction::triggered, this, [this, name] { take_board_value(name); });
    }
    connect(menu.addAction(notifier_.text(editor_text::kCarryMenu)), &QAction::triggered, this,
            &CarryOver::carry);
    if (compared_image_.isEmpty()) {
        connect(menu.addAction(notifier_.text(editor_text::kCompareMenu)), &QAction::triggered,
                this, &CarryOver::compare);
    } else {
        connect(menu.addAction(notifier_.text(editor_text::kClearCompareMenu)), &QAction::triggered,
                this, &CarryOver::clear_comparison);
    }
}

void CarryOver::mark(const QString& name, const QString& value, value_marks::Mark& mark,
                     QStringList& tips) const {
    using value_marks::Mark;
    // A conflict is marked only while the row still shows the new release's value; once the value
    // differs, the mark and its tip go.
    const auto conflict = conflicts_.constFind(name);
    if (conflict != conflicts_.cend() && conflict->new_value &&
        effective_value::same_value(value, *conflict->new_value)) {
        // Out of range outranks a conflict and keeps its mark, but the conflict tip is added in
        // either case.
        if (mark != Mark::OutOfRange)
            mark = Mark::Conflict;
        tips.append(notifier_.text(editor_text::kConflictTip)
                        .arg(shown(conflict->old_value), shown(conflict->board_value),
                             shown(conflict->new_value)));
    }
    // A carried value is one the edit's journal last got from the carry.
    const auto carried = carried_.constFind(name);
    const std::optional<EditChange> change = edit_.last_change(name);
    // An entry in carried_ is not enough, as the row may have been edited since. The last change
    // must come from a carry or a taken board value, and its result must be the very text shown.
    const bool from_carry = change && (change->origin == EditChange::Origin::Carried ||
                                       change->origin == EditChange::Origin::BoardTaken);
    if (carried != carried_.cend() && from_carry && change->after == value)
        tips.append(
            notifier_.text(editor_text::kCarriedTip).arg(board_image_, shown(carried->old_value)));
    if (compared_image_.isEmpty())
        return;
    // An equal value needs no mark. A name the other image lacks goes on to the tip that says so.
    if (compared_.contains(name) && effective_value::same_value(value, compared_.value(name)))
        return;
    tips.append(
        compared_.contains(name)
            ? notifier_.text(editor_text::kComparedTip).arg(compared_image_, compared_.value(name))
            : notifier_.text(editor_text::kComparedMissing).arg(compared_image_));
    // The comparison has the lowest rank: it marks only a row that has no mark yet, though its tip
    // is added regardless.
    if (mark == Mark::None)
        mark = Mark::Compared;
}

// Clears the state alone and does not mark the rows again.
void CarryOver::forget() {
    board_image_.clear();
    carried_.clear();
    conflicts_.clear();
    compared_image_.clear();
    compared_.clear();
}

void CarryOver::carry() {
    CarryDialog dialog(notifier_.window_language(), table_.window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString old_path = dialog.old_release();
    const QString board_path = dialog.board_image();
    // The reading sits in a lambda so that the wait cursor is gone before a message box can open.
    // If the old release fails, the board's image is not read.
    const auto read_both = [&]() -> Outcome<QPair<DdrParamSet, DdrParamSet>> {
        BusyCursor busy;
        Outcome<DdrParamSet> old_release = read_params_aside(old_path, notifier_.window_chip());
        if (!old_release.ok())
            return old_release.failure();
        Outcome<DdrParamSet> board = read_params_aside(board_path, notifier_.window_chip());
        if (!board.ok())
            return board.failure();
        return qMakePair(old_release.value(), board.value());
    };
    const Outcome<QPair<DdrParamSet, DdrParamSet>> read = read_both();
    if (!read.ok()) {
        const QString reason = failure_text(read.failure(), notifier_.window_language());
        notifier_.show_status(notifier_.text(editor_text::kCarryFailedStatus).arg(reason));
        notifier_.show_error_message(notifier_.text(editor_text::kCarryFailedBox).arg(reason));
        return;
    }
    // The table's own edits go into the set first; the carried values then land on top.
    if (!table_.read_back(false))
        return;
    // The merge compares against the values the edit gives as opened, not against its current
    // ones.
    const CarryMerge merge =
        carry_merge(read.value().first, read.value().second, edit_.opened_values());
    // The earlier carry is replaced only from here on, after the last early return that could
    // abandon this one.
    board_image_ = board_path;
    carried_.clear();
    conflicts_.clear();
    for (const CarryEntry& entry : merge.carried)
        carried_.insert(entry.name, entry);
    for (const CarryEntry& entry : merge.conflicts)
        conflicts_.insert(entry.name, entry);
    // The board's own value stands as the new release's does: neither is refused as not
    // listed. Every DRAM type's values go into the edit, as one step; the rows of the type
    // shown into the table.
    QList<QPair<QString, QString>> values;
    // Acceptance has to come before the values are stored. Conflicts are included because their
    // board values may be taken later from the menu; entries without a board value are skipped.
    for (const CarryEntry& entry : merge.carried + merge.conflicts) {
        if (entry.board_value)
            edit_.accept_listed(entry.name, *entry.board_value);
    }
    // Relies on carry_merge giving every carried entry a board value. Conflicts are left out, so
    // their rows keep what they show until a person takes the board's value.
    for (const CarryEntry& entry : merge.carried)
        values.append({entry.name, *entry.board_value});
    table_.store(values, EditChange::Origin::Carried);
    // All rows are marked, since a conflict needs its mark although its value was not changed.
    mark_all_rows();
    notifier_.show_status(notifier_.text(editor_text::kCarriedStatus)
                              .arg(merge.carried.size())
                              .arg(board_path)
                              .arg(merge.already_there.size())
                              .arg(merge.conflicts.size()));
    if (merge.conflicts.isEmpty())
        return;
    QStringList lines;
    for (const CarryEntry& entry : merge.conflicts)
        lines.append(notifier_.text(editor_text::kConflictLine)
                         .arg(entry.name, shown(entry.old_value), shown(entry.board_value),
                              shown(entry.new_value)));
    notifier_.show_warning_message(
        notifier_.text(editor_text::kCarryConflictsBox).arg(lines.join(QLatin1Char('\n'))));
}

void CarryOver::take_board_value(const QString& name) {
    // The entry changes tables before the store, so that a mark worked out from then on sees a
    // carried value and no longer a conflict.
    const CarryEntry entry = conflicts_.take(name);
    carried_.insert(name, entry);
    table_.store({{name, *entry.board_value}}, EditChange::Origin::BoardTaken);
}

void CarryOver::compare() {
    const QString path = notifier_.choose_file();
    if (path.isEmpty())
        return;
    const Outcome<DdrParamSet> other = [&] {
        BusyCursor busy;
        return read_params_aside(path, notifier_.window_chip());
    }();
    if (!other.ok()) {
        notifier_.show_status(notifier_.text(editor_text::kCompareFailedStatus)
                                  .arg(failure_text(other.failure(), notifier_.window_language())));
        return;
    }
    compared_image_ = path;
    compared_ = other.value();
    mark_all_rows();
    int differing = 0;
    const DdrParamSet& shown_values = edit_.values();
    // Counts over the edit's values, so names found only in the other image are not counted: a=1,
    // b=2 here against a=1, c=3 there gives 1, for b.
    for (const DdrParamSet::Entry& entry : shown_values.entries()) {
        if (!compared_.contains(entry.first) ||
            !effective_value::same_value(entry.second, compared_.value(entry.first)))
            ++differing;
    }
    notifier_.show_status(
        notifier_.text(editor_text::kComparedStatus).arg(differing).arg(compared_image_));
}

void CarryOver::clear_comparison() {
    compared_image_.clear();
    compared_.clear();
    mark_all_rows();
    notifier_.show_status(notifier_.text(editor_text::kCompareCleared));
}

void CarryOver::mark_all_rows() {
    table_.mark_all_rows();
}
