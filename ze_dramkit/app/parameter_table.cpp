#include "busy_cursor.h"
#include "carry_over.h"
#include "core/console_trace.h"
#include "editor_texts.h"
#include "empty_delegate.h"
#include "find_bar.h"
#include "lock_wait_bar.h"
#include "login_ddrparam.h"
#include "params/chip_table.h"
#include "params/description_view.h"
#include "params/effective_value.h"
#include "params/value_rules.h"
#include "table_key_guard.h"
#include "value_combo_box.h"
#include "value_edit.h"
#include "value_marks.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QItemDelegate>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QUndoStack>
#include <algorithm>

namespace {

enum Column { kName = 0, kValue = 1, kEffective = 2, kUnit = 3, kDescription = 4 };

QFont value_font() {
    return QFont(QStringLiteral("Times"), 12, QFont::Black);
}

// One height for every row, that of the tallest cell: an options row's combo box.
// The one height of every row: that of the tallest thing a row shows, measured in a table
// like the parameter table, with a value cell in its font, a list's box born in the viewport
// as the table's are, and a Chinese description.
int row_height() {
    static const int height = [] {
        QTableWidget probe(1, 2);
        probe.viewport()->setFont(value_font());
        probe.setItemDelegateForColumn(1, new QItemDelegate(&probe));
        auto* value = new QTableWidgetItem(QStringLiteral("0x0"));
        value->setFont(value_font());
        probe.setItem(0, 0, value);
        auto* box = new QComboBox(probe.viewport());
        box->addItems({QStringLiteral("0"), QStringLiteral("0x0")});
        probe.setCellWidget(0, 0, box);
        probe.setItem(0, 1, new QTableWidgetItem(QStringLiteral("参数说明 Ag")));
        return static_cast<QAbstractItemView&>(probe).sizeHintForRow(0);
    }();
    return height;
}

// The full effective value of an options row rides on its column 2 cell, which shows "|".
constexpr int kRuleRole = Qt::UserRole;

// Frequency parameter that decides whether each DRAM type button is usable.
struct TypeButton {
    QPushButton* Ui_ddrparam::*button;
    const char* frequency;
};

constexpr TypeButton kTypeButtons[] = {
    {&Ui_ddrparam::pushButton_lpddr5, "lp5_freq"},   {&Ui_ddrparam::pushButton_lpddr4, "lp4_freq"},
    {&Ui_ddrparam::pushButton_lpddr4x, "lp4x_freq"}, {&Ui_ddrparam::pushButton_lpddr3, "lp3_freq"},
    {&Ui_ddrparam::pushButton_lpddr2, "lp2_freq"},   {&Ui_ddrparam::pushButton_ddr4, "ddr4_freq"},
    {&Ui_ddrparam::pushButton_ddr3, "ddr3_freq"},    {&Ui_ddrparam::pushButton_ddr2, "ddr2_freq"},
};

// The name cell's tooltip: what the parameter is and what it allows.
QString name_tooltip(const QString& description, const QString& effective,
                     const QString& allowed_values) {
    QStringList lines;
    if (!description.trimmed().isEmpty())
        lines.append(description);
    if (!effective.trimmed().isEmpty())
        lines.append(allowed_values.arg(effective));
    return lines.join(QLatin1Char('\n'));
}

// A menu entry shows its text as written: a single "&" would become a shortcut mark.
QString menu_text(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Both headers resize to their contents, measuring each row once. A header in that mode
// measures all its sections again whenever it is resized, and the layouts after a fill resize
// the rows' header (a new row count widens it, the sized columns may bring a scroll bar), so the
// rows are measured while their header is Interactive, between the layouts, and take the mode
// last. Columns go first, as row heights follow column widths where text wraps; they are sized
// in their mode, in which the last column stretches to the view's edge.
void size_to_contents(QTableWidget& table) {
    QHeaderView& columns = *table.horizontalHeader();
    QHeaderView& rows = *table.verticalHeader();
    // Rows with and without a list come out one height: none lower than the list's box.
    rows.setMinimumSectionSize(row_height());
    table.doItemsLayout();
    columns.setSectionResizeMode(QHeaderView::ResizeToContents);
    // Asking for the length runs the resize the mode has just asked for.
    columns.length();
    table.doItemsLayout();
    rows.resizeSections(QHeaderView::ResizeToContents);
    table.doItemsLayout();
    rows.setSectionResizeMode(QHeaderView::ResizeToContents);
    // The mode asks for a measuring pass later; the rows keep the sizes just measured.
    rows.resizeSections(QHeaderView::Interactive);
}

bool same_values(const DdrParamSet& a, const DdrParamSet& b) {
    if (a.size() != b.size())
        return false;
    for (const DdrParamSet::Entry& entry : a.entries()) {
        if (!b.contains(entry.first) || b.value(entry.first) != entry.second)
            return false;
    }
    return true;
}

} // namespace

bool Ui_login_ddrparam::show_ddr_params_tableWidget(const QString& cfg_path,
                                                    const QString& dram_type) {
    if (res_dict.isEmpty())
        return true;
    const Outcome<DescriptionView> result = get_description_view(cfg_path, dram_type, language);
    if (!result.ok()) {
        const Failure& failure = result.failure();
        if (failure.kind == Failure::Kind::TableMissing)
            show_status(text(editor_text::kTableMissing).arg(failure.subject));
        else
            show_status(text(editor_text::kTableUnusable).arg(failure.subject, failure.detail));
        return false;
    }
    const DescriptionView& view = result.value();

    QTableWidget* table = tableWidget;
    SlowWorkNotice notice([this, &view] {
        show_status(text(editor_text::kShowingRows).arg(view.rows.size()));
        // The status line alone: the half-filled table is painted once it is complete.
        tableWidget->setUpdatesEnabled(false);
        statusBar()->repaint();
        tableWidget->setUpdatesEnabled(true);
    });
    // Headers that resize to their contents measure every row again at each row removed
    // or added; fixed while the table is emptied and filled, they measure once at the end.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    filling_table_ = true;
    // Removing the rows deletes every item and combo box of the earlier display. A model
    // reset (clear()) would do the same and repaint the whole viewport once more, before the
    // headers have measured the new rows.
    table->setRowCount(0);
    // A combo box shown in a shown viewport asks the X server where the pointer is; shown with
    // the viewport, the boxes of the display ask once.
    table->viewport()->hide();
    table->setColumnCount(static_cast<int>(view.labels.size()));
    table->setRowCount(static_cast<int>(view.rows.size()));
    table->setHorizontalHeaderLabels(view.labels);

    const QFont font = value_font();
    const QString allowed_values = text(editor_text::kAllowedValues);
    shown_values_ = QVector<QString>(view.rows.size());
    for (int row = 0; row < view.rows.size(); ++row) {
        if (row % 64 == 0)
            notice.check();
        const QStringList& cells = view.rows.at(row);
        const QString& name = cells.at(kName);
        const QString& effective = cells.at(kEffective);
        const bool options = effective_value::is_options(effective);

        auto* name_item = new QTableWidgetItem(name);
        name_item->setToolTip(name_tooltip(cells.at(kDescription), effective, allowed_values));
        table->setItem(row, kName, name_item);
        shown_rules_.insert(name, effective);
        if (res_dict.contains(name)) {
            const QString value = res_dict.value(name);
            shown_values_[row] = value;
            auto* item = new QTableWidgetItem(value);
            item->setFont(font);
            table->setItem(row, kValue, item);
            if (options) {
                QStringList allowed = effective_value::options(effective);
                if (!allowed.contains(value))
                    allowed.append(value);
                auto* combo = new ValueComboBox(allowed, value, table->viewport());
                table->setCellWidget(row, kValue, combo);
                connect(combo, &QComboBox::currentTextChanged, this,
                        [this, row] { note_value_edit(row); });
                connect(combo, &ValueComboBox::opening, this,
                        [this, row] { tableWidget->setCurrentCell(row, kValue); });
            } else if (effective_value::is_fixed(effective)) {
                item->setFlags(Qt::ItemIsEnabled);
            }
        }
        auto* effective_item = new QTableWidgetItem(options ? QStringLiteral("|") : effective);
        if (options)
            effective_item->setData(kRuleRole, effective);
        table->setItem(row, kEffective, effective_item);
        table->setItem(row, kUnit, new QTableWidgetItem(cells.at(kUnit)));
        table->setItem(row, kDescription, new QTableWidgetItem(cells.at(kDescription)));
        if (res_dict.contains(name))
            mark_value_row(row);
    }
    filling_table_ = false;
    table->viewport()->show();
    notice.check();
    size_to_contents(*table);
    return true;
}

void Ui_login_ddrparam::enable_pushbutton_dram_type(const DdrParamSet& params) {
    if (params.isEmpty())
        return;
    for (QPushButton* button :
         {pushButton_db_gen, pushButton_ld_gen, pushButton_common, pushButton_all})
        button->setEnabled(true);
    for (const TypeButton& type : kTypeButtons)
        (this->*type.button)->setEnabled(false);
    for (const TypeButton& type : kTypeButtons) {
        const QString frequency = QString::fromLatin1(type.frequency);
        if (params.contains(frequency) && params.value(frequency) != QLatin1String("0"))
            (this->*type.button)->setEnabled(true);
    }
}

bool Ui_login_ddrparam::update_ddr_params_by_tableWidget(bool remove_CellWidget) {
    QTableWidget* table = tableWidget;
    const int rows = table->rowCount();
    // A pasted cell of two lines would write an entry of its own into the apply text.
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* cell = table->item(row, kValue);
        if (cell && value_rules::holds_control_character(cell->text())) {
            show_status(text(editor_text::kControlCharacter).arg(table->item(row, kName)->text()));
            return false;
        }
    }
    // Every range row is checked before any combo box gives up its text or its place, so a
    // refused read-back leaves the table, lists included, exactly as it was.
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* effective_item = table->item(row, kEffective);
        const QTableWidgetItem* value_item = table->item(row, kValue);
        if (!effective_item || !value_item)
            continue;
        const QString effective = effective_item->text();
        if (effective_value::is_options(effective) || !effective_value::is_range(effective))
            continue;
        const QString name = table->item(row, kName)->text();
        const QString value = value_item->text();
        const std::optional<ValueProblem> problem =
            value_rules::check(effective, value, opened_values_.value(name));
        if (problem && value_rules::stops_read_back(*problem)) {
            // The set keeps its values: nothing of this read-back is stored.
            trace_line(QStringLiteral("invalid value: %1 %2 %3").arg(name, value, effective));
            show_status(text(editor_text::kInvalidValue).arg(name, value, effective));
            return false;
        }
        if (problem && problem->kind == ValueProblem::Kind::OutOfRange)
            trace_line(QStringLiteral("%1 %2 %3")
                           .arg(name, QString::number(*effective_value::parse_whole_number(value)),
                                effective));
    }
    filling_table_ = true;
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* effective_item = table->item(row, kEffective);
        QTableWidgetItem* value_item = table->item(row, kValue);
        auto* combo = qobject_cast<QComboBox*>(table->cellWidget(row, kValue));
        if (!effective_item || !value_item || !combo ||
            !effective_value::is_options(effective_item->text()))
            continue;
        value_item->setText(combo->currentText());
        if (remove_CellWidget)
            table->removeCellWidget(row, kValue);
    }
    filling_table_ = false;
    res_dict = values_with_table();
    return true;
}

void Ui_login_ddrparam::clicked_button_dram_type(const QString& dram_type) {
    if (res_dict.isEmpty()) {
        show_status(text(editor_text::kTypeEmptySet));
        return;
    }
    if (!update_ddr_params_by_tableWidget(true))
        return;
    if (!show_ddr_params_tableWidget(chip_table::description_table(chip_name), dram_type))
        return;
    show_status(text(editor_text::kTypeShown).arg(dram_type));
}

void Ui_login_ddrparam::clicked_button_common() {
    clicked_button_dram_type(QStringLiteral("COMMON"));
}
void Ui_login_ddrparam::clicked_button_lpddr5() {
    clicked_button_dram_type(QStringLiteral("LPDDR5"));
}
void Ui_login_ddrparam::clicked_button_lpddr4() {
    clicked_button_dram_type(QStringLiteral("LPDDR4"));
}
void Ui_login_ddrparam::clicked_button_lpddr4x() {
    clicked_button_dram_type(QStringLiteral("LPDDR4X"));
}
void Ui_login_ddrparam::clicked_button_lpddr3() {
    clicked_button_dram_type(QStringLiteral("LPDDR3"));
}
void Ui_login_ddrparam::clicked_button_lpddr2() {
    clicked_button_dram_type(QStringLiteral("LPDDR2"));
}
void Ui_login_ddrparam::clicked_button_ddr4() {
    clicked_button_dram_type(QStringLiteral("DDR4"));
}
void Ui_login_ddrparam::clicked_button_ddr3() {
    clicked_button_dram_type(QStringLiteral("DDR3"));
}
void Ui_login_ddrparam::clicked_button_ddr2() {
    clicked_button_dram_type(QStringLiteral("DDR2"));
}
void Ui_login_ddrparam::clicked_button_all() {
    clicked_button_dram_type(QStringLiteral("DRAM_TYPE_ALL"));
}

void Ui_login_ddrparam::wire_table() {
    QTableWidget* table = tableWidget;
    // The look every display has, set once: the delegates and the alternating colours repaint
    // the whole viewport whenever they are set, even to what they already were.
    table->horizontalHeader()->setStretchLastSection(true);
    table->setAlternatingRowColors(true);
    // The combo boxes are born in the viewport and take its font, the value cells' font: a
    // font set on a box afterwards would build its list at once, for every box of a display.
    table->viewport()->setFont(value_font());
    for (int column = kName; column <= kDescription; ++column)
        table->setItemDelegateForColumn(column, column == kValue ? nullptr : empty_delegate_);
    new TableKeyGuard(table, kName, kValue);
    // Tab leaves the table for the next control; the arrow keys move inside it.
    table->setTabKeyNavigation(false);
    // A child of the window beside the form's widgets, placed below the table when open.
    find_bar_ = new FindBar(this, table, kName);
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    connect(find, &QAction::triggered, this,
            [this] { find_bar_->open(text(editor_text::kFindPlaceholder)); });
    connect(find_bar_, &FindBar::unmatched, this, &Ui_login_ddrparam::find_in_other_types);
    connect(find_bar_, &FindBar::opened_or_closed, this, &Ui_login_ddrparam::lay_out_form);
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_table_ && item->column() == kValue)
            note_value_edit(item->row());
    });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, &Ui_login_ddrparam::show_value_menu);
}

void Ui_login_ddrparam::find_in_other_types(const QString& wanted) {
    const QString cfg_path = chip_table::description_table(chip_name);
    const struct {
        QPushButton* button;
        const char* type;
    } types[] = {
        {pushButton_common, "COMMON"}, {pushButton_lpddr5, "LPDDR5"},
        {pushButton_lpddr4, "LPDDR4"}, {pushButton_lpddr4x, "LPDDR4X"},
        {pushButton_lpddr3, "LPDDR3"}, {pushButton_lpddr2, "LPDDR2"},
        {pushButton_ddr4, "DDR4"},     {pushButton_ddr3, "DDR3"},
        {pushButton_ddr2, "DDR2"},     {pushButton_all, "DRAM_TYPE_ALL"},
    };
    for (const auto& type : types) {
        if (res_dict.isEmpty() || !type.button->isEnabled() || type.button->isHidden())
            continue;
        const QString dram_type = QString::fromLatin1(type.type);
        const Outcome<DescriptionView> view = get_description_view(cfg_path, dram_type, language);
        if (!view.ok())
            continue;
        const bool holds =
            std::any_of(view.value().rows.cbegin(), view.value().rows.cend(),
                        [&wanted](const QStringList& row) {
                            return row.at(kName).contains(wanted, Qt::CaseInsensitive);
                        });
        if (!holds)
            continue;
        // Through the type switch, so the shown values are read back first; a refused
        // read-back keeps the type, and the status bar says why.
        clicked_button_dram_type(dram_type);
        if (find_bar_->find_from(0))
            return;
        tableWidget->clearSelection();
        return;
    }
    find_bar_->show_not_found(text(editor_text::kNotFound));
}

QString Ui_login_ddrparam::current_value(int row) const {
    if (const auto* combo = qobject_cast<const QComboBox*>(tableWidget->cellWidget(row, kValue)))
        return combo->currentText();
    const QTableWidgetItem* cell = tableWidget->item(row, kValue);
    return cell ? cell->text() : QString();
}

void Ui_login_ddrparam::mark_value_row(int row) {
    QTableWidgetItem* cell = tableWidget->item(row, kValue);
    const QTableWidgetItem* name_item = tableWidget->item(row, kName);
    const QTableWidgetItem* effective_item = tableWidget->item(row, kEffective);
    if (!cell || !name_item || !effective_item)
        return;
    const QString name = name_item->text();
    const QString value = current_value(row);
    const QVariant rule = effective_item->data(kRuleRole);
    const QString effective = rule.isValid() ? rule.toString() : effective_item->text();

    using value_marks::Mark;
    Mark mark = Mark::None;
    QStringList tips;
    if (opened_values_.contains(name)) {
        const QString was = opened_values_.value(name);
        if (value != was) {
            mark = Mark::Changed;
            tips.append(text(editor_text::kWas).arg(was));
        }
    } else if (!value.isEmpty()) {
        mark = Mark::Changed;
        tips.append(text(editor_text::kNotInFile));
    }
    if (const std::optional<ValueProblem> problem =
            value_rules::check(effective, value, opened_values_.value(name))) {
        mark = Mark::OutOfRange;
        tips.append(text(problem->kind == ValueProblem::Kind::NotListed
                             ? editor_text::kAllowedValues
                             : editor_text::kAllowedRange)
                        .arg(effective));
    }
    carry_over_->mark(name, value, mark, tips);
    auto* combo = qobject_cast<QComboBox*>(tableWidget->cellWidget(row, kValue));
    value_marks::show(*cell, combo, mark, tips.join(QLatin1Char('\n')));
}

void Ui_login_ddrparam::show_value_menu(const QPoint& position) {
    const QModelIndex index = tableWidget->indexAt(position);
    if (!index.isValid() || index.column() != kValue || !tableWidget->item(index.row(), kValue))
        return;
    const int row = index.row();
    const QString name = tableWidget->item(row, kName)->text();
    const bool in_file = opened_values_.contains(name);
    const QString was = opened_values_.value(name);
    QMenu menu(this);
    QAction* restore = menu.addAction(in_file ? menu_text(text(editor_text::kRestoreValue).arg(was))
                                              : text(editor_text::kClearNewValue));
    restore->setEnabled(current_value(row) != (in_file ? was : QString()));
    connect(restore, &QAction::triggered, this, [this, row] { restore_file_value(row); });
    carry_over_->add_menu_entries(menu, row);
    menu.exec(tableWidget->viewport()->mapToGlobal(position));
}

void Ui_login_ddrparam::restore_file_value(int row) {
    const QString was = opened_values_.value(tableWidget->item(row, kName)->text());
    if (auto* combo = qobject_cast<QComboBox*>(tableWidget->cellWidget(row, kValue))) {
        if (combo->findText(was) < 0)
            combo->addItem(was);
        combo->setCurrentText(was);
    }
    if (QTableWidgetItem* cell = tableWidget->item(row, kValue))
        cell->setText(was);
}

DdrParamSet Ui_login_ddrparam::values_with_table() const {
    DdrParamSet values = res_dict;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        if (!tableWidget->item(row, kValue))
            continue;
        const QString name = tableWidget->item(row, kName)->text();
        const QString value = current_value(row);
        // A value typed for a parameter the file lacks, and cleared again, is no entry.
        if (value.isEmpty() && !opened_values_.contains(name))
            values.remove(name);
        else
            values.insert(name, value);
    }
    return values;
}

bool Ui_login_ddrparam::has_unwritten_edits() const {
    // With no set there is nothing that could be written, whatever the table still shows.
    return !res_dict.isEmpty() && !same_values(values_with_table(), written_values_);
}

void Ui_login_ddrparam::remember_opened_file() {
    carry_over_->forget();
    opened_values_ = res_dict;
    written_values_ = res_dict;
    shown_rules_.clear();
    undo_stack_->clear();
}

void Ui_login_ddrparam::remember_written_values() {
    written_values_ = res_dict;
}

QStringList Ui_login_ddrparam::invalid_value_lines() const {
    QStringList lines;
    for (const DdrParamSet::Entry& entry : res_dict.entries()) {
        const auto rule = shown_rules_.constFind(entry.first);
        if (rule == shown_rules_.cend())
            continue;
        const std::optional<ValueProblem> problem =
            value_rules::check(*rule, entry.second, opened_values_.value(entry.first));
        if (!problem)
            continue;
        const LangText& line = problem->kind == ValueProblem::Kind::NotListed
                                   ? editor_text::kNotAnOptionLine
                                   : editor_text::kOutOfRangeLine;
        lines.append(text(line).arg(entry.first, entry.second, *rule));
    }
    return lines;
}

bool Ui_login_ddrparam::confirm_invalid_values() {
    const QStringList lines = invalid_value_lines();
    if (lines.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    text(editor_text::kInvalidValuesQuestion).arg(lines.join(QLatin1Char('\n'))),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(text(editor_text::kWriteAnyway));
    box.button(QMessageBox::Cancel)->setText(text(editor_text::kCancel));
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes))
        return true;
    show_status(text(editor_text::kNotWritten));
    return false;
}

QString Ui_login_ddrparam::report_with_invalid(const QString& report) const {
    const QStringList lines = invalid_value_lines();
    if (lines.isEmpty())
        return report;
    return report + (report.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) +
           lines.join(QLatin1Char('\n'));
}

bool Ui_login_ddrparam::confirm_discard() {
    if (!has_unwritten_edits())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    text(editor_text::kUnwrittenEdits), QMessageBox::Discard | QMessageBox::Cancel,
                    this);
    box.button(QMessageBox::Discard)->setText(text(editor_text::kDiscard));
    box.button(QMessageBox::Cancel)->setText(text(editor_text::kCancel));
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Discard);
}

bool Ui_login_ddrparam::discard_opened_set() {
    if (!confirm_discard())
        return false;
    res_dict.clear();
    undo_stack_->clear();
    return true;
}

void Ui_login_ddrparam::note_value_edit(int row) {
    mark_value_row(row);
    if (putting_value_ || row >= shown_values_.size())
        return;
    const QString now = current_value(row);
    if (now == shown_values_.at(row))
        return;
    const QString before = shown_values_.at(row);
    shown_values_[row] = now;
    undo_stack_->push(new ValueEdit(
        tableWidget->item(row, kName)->text(), before, now,
        [this](const QString& name, const QString& value) { put_value(name, value); }));
}

void Ui_login_ddrparam::put_value(const QString& name, const QString& value) {
    QTableWidget* table = tableWidget;
    putting_value_ = true;
    bool shown = false;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->item(row, kName) || table->item(row, kName)->text() != name)
            continue;
        shown = true;
        if (auto* combo = qobject_cast<QComboBox*>(table->cellWidget(row, kValue))) {
            if (combo->findText(value) < 0)
                combo->addItem(value);
            combo->setCurrentText(value);
        }
        QTableWidgetItem* cell = table->item(row, kValue);
        if (!cell) {
            cell = new QTableWidgetItem;
            cell->setFont(value_font());
            table->setItem(row, kValue, cell);
        }
        cell->setText(value);
        if (row < shown_values_.size())
            shown_values_[row] = value;
        mark_value_row(row);
        table->setCurrentCell(row, kValue);
        table->scrollToItem(cell);
    }
    putting_value_ = false;
    if (shown)
        return;
    // Under another DRAM type: the set holds the value until that type is shown again.
    if (value.isEmpty() && !opened_values_.contains(name))
        res_dict.remove(name);
    else
        res_dict.insert(name, value);
}

void Ui_login_ddrparam::wire_undo() {
    undo_stack_ = new QUndoStack(this);
    QAction* undo = undo_stack_->createUndoAction(this);
    undo->setShortcuts(QKeySequence::Undo);
    QAction* redo = undo_stack_->createRedoAction(this);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

void Ui_login_ddrparam::closeEvent(QCloseEvent* event) {
    // A write waiting for another writer is given up first; the close follows once it is.
    if (lock_wait_) {
        lock_wait_->cancel();
        close_after_wait_ = true;
        event->ignore();
        return;
    }
    if (confirm_discard())
        event->accept();
    else
        event->ignore();
}

void Ui_login_ddrparam::update_button_tooltips() {
    pushButton_db_sel->setToolTip(text(editor_text::kTipDbSel));
    pushButton_db_con->setToolTip(text(editor_text::kTipDbCon));
    pushButton_db_gen->setToolTip(text(editor_text::kTipDbGen));
    pushButton_ld_sel->setToolTip(text(editor_text::kTipLdSel));
    pushButton_ld_con->setToolTip(text(editor_text::kTipLdCon));
    pushButton_ld_gen->setToolTip(text(editor_text::kTipLdGen));
    pushButton_return->setToolTip(text(editor_text::kTipReturn));
    pushButton_all->setToolTip(text(editor_text::kTipAll));
    for (QPushButton* button :
         {pushButton_common, pushButton_lpddr5, pushButton_lpddr4, pushButton_lpddr4x,
          pushButton_lpddr3, pushButton_lpddr2, pushButton_ddr4, pushButton_ddr3, pushButton_ddr2})
        button->setToolTip(text(editor_text::kTipType).arg(button->text()));
}
