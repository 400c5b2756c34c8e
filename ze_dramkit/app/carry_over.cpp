#include "carry_over.h"

#include "busy_cursor.h"
#include "carry_dialog.h"
#include "editor_texts.h"
#include "failure_text.h"
#include "image/opened_image.h"
#include "login_ddrparam.h"
#include "params/effective_value.h"

#include <QComboBox>
#include <QMenu>

namespace {

enum Column { kName = 0, kValue = 1 };

int row_of_name(const QTableWidget& table, const QString& name) {
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, kName) && table.item(row, kName)->text() == name)
            return row;
    }
    return -1;
}

// Puts a value into a row as a person would choose it: an options row's box gains the value
// when its list lacks it.
void put_value(QTableWidget& table, int row, const QString& value) {
    if (auto* combo = qobject_cast<QComboBox*>(table.cellWidget(row, kValue))) {
        if (combo->findText(value) < 0)
            combo->addItem(value);
        combo->setCurrentText(value);
    }
    if (QTableWidgetItem* cell = table.item(row, kValue))
        cell->setText(value);
}

} // namespace

CarryOver::CarryOver(Ui_login_ddrparam& editor)
    : QObject(&editor)
    , editor_(editor) {}

QString CarryOver::shown(const std::optional<QString>& value) const {
    return value ? *value : editor_.text(editor_text::kNoValue);
}

void CarryOver::add_menu_entries(QMenu& menu, int row) {
    const QString name = editor_.tableWidget->item(row, kName)->text();
    menu.addSeparator();
    const auto conflict = conflicts_.constFind(name);
    if (conflict != conflicts_.cend() && conflict->board_value) {
        QAction* take = menu.addAction(editor_.text(editor_text::kTakeBoardValue));
        connect(take, &QAction::triggered, this, [this, row] { take_board_value(row); });
    }
    connect(menu.addAction(editor_.text(editor_text::kCarryMenu)), &QAction::triggered, this,
            &CarryOver::carry);
    if (compared_image_.isEmpty()) {
        connect(menu.addAction(editor_.text(editor_text::kCompareMenu)), &QAction::triggered, this,
                &CarryOver::compare);
    } else {
        connect(menu.addAction(editor_.text(editor_text::kClearCompareMenu)), &QAction::triggered,
                this, &CarryOver::clear_comparison);
    }
}

void CarryOver::mark(const QString& name, const QString& value, value_marks::Mark& mark,
                     QStringList& tips) const {
    using value_marks::Mark;
    const auto conflict = conflicts_.constFind(name);
    if (conflict != conflicts_.cend() && conflict->new_value &&
        effective_value::same_value(value, *conflict->new_value)) {
        if (mark != Mark::OutOfRange)
            mark = Mark::Conflict;
        tips.append(editor_.text(editor_text::kConflictTip)
                        .arg(shown(conflict->old_value), shown(conflict->board_value),
                             shown(conflict->new_value)));
    }
    // A carried value is one the edit's journal last got from the carry.
    const auto carried = carried_.constFind(name);
    const std::optional<EditChange> change = editor_.edit_.last_change(name);
    const bool from_carry = change && (change->origin == EditChange::Origin::Carried ||
                                       change->origin == EditChange::Origin::BoardTaken);
    if (carried != carried_.cend() && from_carry && change->after == value)
        tips.append(
            editor_.text(editor_text::kCarriedTip).arg(board_image_, shown(carried->old_value)));
    if (compared_image_.isEmpty())
        return;
    if (compared_.contains(name) && effective_value::same_value(value, compared_.value(name)))
        return;
    tips.append(
        compared_.contains(name)
            ? editor_.text(editor_text::kComparedTip).arg(compared_image_, compared_.value(name))
            : editor_.text(editor_text::kComparedMissing).arg(compared_image_));
    if (mark == Mark::None)
        mark = Mark::Compared;
}

void CarryOver::forget() {
    board_image_.clear();
    carried_.clear();
    conflicts_.clear();
    compared_image_.clear();
    compared_.clear();
}

void CarryOver::carry() {
    CarryDialog dialog(editor_.language, &editor_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString old_path = dialog.old_release();
    const QString board_path = dialog.board_image();
    const auto read_both = [&]() -> Outcome<QPair<DdrParamSet, DdrParamSet>> {
        BusyCursor busy;
        Outcome<DdrParamSet> old_release = read_params_aside(old_path, editor_.chip_name);
        if (!old_release.ok())
            return old_release.failure();
        Outcome<DdrParamSet> board = read_params_aside(board_path, editor_.chip_name);
        if (!board.ok())
            return board.failure();
        return qMakePair(old_release.value(), board.value());
    };
    const Outcome<QPair<DdrParamSet, DdrParamSet>> read = read_both();
    if (!read.ok()) {
        const QString reason = failure_text(read.failure(), editor_.language);
        editor_.show_status(editor_.text(editor_text::kCarryFailedStatus).arg(reason));
        editor_.show_error_message(editor_.text(editor_text::kCarryFailedBox).arg(reason));
        return;
    }
    // The table's own edits go into the set first; the carried values then land on top.
    if (!editor_.update_ddr_params_by_tableWidget(false))
        return;
    const CarryMerge merge =
        carry_merge(read.value().first, read.value().second, editor_.edit_.opened_values());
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
    for (const CarryEntry& entry : merge.carried + merge.conflicts) {
        if (entry.board_value)
            editor_.edit_.accept_listed(entry.name, *entry.board_value);
    }
    for (const CarryEntry& entry : merge.carried)
        values.append({entry.name, *entry.board_value});
    editor_.edit_.store(values, EditChange::Origin::Carried);
    for (const CarryEntry& entry : merge.carried) {
        const int row = row_of_name(*editor_.tableWidget, entry.name);
        if (row >= 0)
            put_value(*editor_.tableWidget, row, *entry.board_value);
    }
    mark_all_rows();
    editor_.show_status(editor_.text(editor_text::kCarriedStatus)
                            .arg(merge.carried.size())
                            .arg(board_path)
                            .arg(merge.already_there.size())
                            .arg(merge.conflicts.size()));
    if (merge.conflicts.isEmpty())
        return;
    QStringList lines;
    for (const CarryEntry& entry : merge.conflicts)
        lines.append(editor_.text(editor_text::kConflictLine)
                         .arg(entry.name, shown(entry.old_value), shown(entry.board_value),
                              shown(entry.new_value)));
    editor_.show_warning_message(
        editor_.text(editor_text::kCarryConflictsBox).arg(lines.join(QLatin1Char('\n'))));
}

void CarryOver::take_board_value(int row) {
    const QString name = editor_.tableWidget->item(row, kName)->text();
    const CarryEntry entry = conflicts_.take(name);
    carried_.insert(name, entry);
    editor_.edit_.store(name, *entry.board_value, EditChange::Origin::BoardTaken);
    put_value(*editor_.tableWidget, row, *entry.board_value);
    editor_.mark_value_row(row);
}

void CarryOver::compare() {
    const QString path = editor_.choose_file();
    if (path.isEmpty())
        return;
    const Outcome<DdrParamSet> other = [&] {
        BusyCursor busy;
        return read_params_aside(path, editor_.chip_name);
    }();
    if (!other.ok()) {
        editor_.show_status(editor_.text(editor_text::kCompareFailedStatus)
                                .arg(failure_text(other.failure(), editor_.language)));
        return;
    }
    compared_image_ = path;
    compared_ = other.value();
    mark_all_rows();
    int differing = 0;
    const DdrParamSet shown_values = editor_.values_with_table();
    for (const DdrParamSet::Entry& entry : shown_values.entries()) {
        if (!compared_.contains(entry.first) ||
            !effective_value::same_value(entry.second, compared_.value(entry.first)))
            ++differing;
    }
    editor_.show_status(
        editor_.text(editor_text::kComparedStatus).arg(differing).arg(compared_image_));
}

void CarryOver::clear_comparison() {
    compared_image_.clear();
    compared_.clear();
    mark_all_rows();
    editor_.show_status(editor_.text(editor_text::kCompareCleared));
}

void CarryOver::mark_all_rows() {
    for (int row = 0; row < editor_.tableWidget->rowCount(); ++row)
        editor_.mark_value_row(row);
}
