#include "app/busy_cursor.h"
#include "app/editor_texts.h"
#include "app/empty_delegate.h"
#include "app/find_bar.h"
#include "app/login_ddrparam.h"
#include "app/table_key_guard.h"
#include "app/value_combo_box.h"
#include "app/value_marks.h"
#include "core/console_trace.h"
#include "params/chip_table.h"
#include "params/description_view.h"
#include "params/effective_value.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace {

enum Column { kName = 0, kValue = 1, kEffective = 2, kUnit = 3, kDescription = 4 };

QFont value_font() {
    return QFont(QStringLiteral("Times"), 12, QFont::Black);
}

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
        if (res_dict.contains(name)) {
            const QString value = res_dict.value(name);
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
                        [this, row] { mark_value_row(row); });
                connect(combo, &ValueComboBox::opening, this,
                        [this, row] { tableWidget->setCurrentCell(row, kValue); });
            } else if (effective_value::is_fixed(effective)) {
                item->setFlags(Qt::ItemIsEnabled);
            }
        }
        table->setItem(row, kEffective,
                       new QTableWidgetItem(options ? QStringLiteral("|") : effective));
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
    QHash<QString, QPair<QString, QString>> outside;
    QStringList inside;
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* effective_item = table->item(row, kEffective);
        if (!effective_item)
            continue;
        const QString effective = effective_item->text();
        QTableWidgetItem* value_item = table->item(row, kValue);
        if (effective_value::is_options(effective)) {
            auto* combo = qobject_cast<QComboBox*>(table->cellWidget(row, kValue));
            if (!combo || !value_item)
                continue;
            value_item->setText(combo->currentText());
            if (remove_CellWidget)
                table->removeCellWidget(row, kValue);
        } else if (effective_value::is_range(effective)) {
            if (!value_item)
                continue;
            const QString name = table->item(row, kName)->text();
            const QString value = value_item->text();
            const auto range = effective_value::parse_range(effective);
            const auto number = effective_value::parse_whole_number(value);
            if (!range || !number) {
                // The set keeps its values: nothing of this read-back is stored.
                trace_line(QStringLiteral("invalid value: %1 %2 %3").arg(name, value, effective));
                show_status(text(editor_text::kInvalidValue).arg(name, value, effective));
                return false;
            }
            if (range->contains(*number)) {
                inside.append(name);
            } else {
                trace_line(
                    QStringLiteral("%1 %2 %3").arg(name, QString::number(*number), effective));
                outside.insert(name, {value, effective});
            }
        }
    }
    for (const QString& name : inside)
        out_of_range_.remove(name);
    out_of_range_.insert(outside);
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
    find_bar_ = new FindBar(table, kName);
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    connect(find, &QAction::triggered, this, [this] {
        find_bar_->setPlaceholderText(text(editor_text::kFindPlaceholder));
        find_bar_->open();
    });
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_table_ && item->column() == kValue)
            mark_value_row(item->row());
    });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, &Ui_login_ddrparam::show_value_menu);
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
    const QString effective = effective_item->text();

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
    if (!effective_value::is_options(effective) && effective_value::is_range(effective)) {
        const auto range = effective_value::parse_range(effective);
        const auto number = effective_value::parse_whole_number(value);
        if (range && (!number || !range->contains(*number))) {
            mark = Mark::OutOfRange;
            tips.append(text(editor_text::kAllowedRange).arg(effective));
        }
    }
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
    opened_values_ = res_dict;
    written_values_ = res_dict;
    out_of_range_.clear();
}

void Ui_login_ddrparam::remember_written_values() {
    written_values_ = res_dict;
}

QString Ui_login_ddrparam::report_with_ranges(const QString& report) const {
    QStringList lines;
    for (const DdrParamSet::Entry& entry : res_dict.entries()) {
        const auto found = out_of_range_.constFind(entry.first);
        if (found != out_of_range_.cend() && found->first == entry.second)
            lines.append(
                text(editor_text::kOutOfRangeLine).arg(entry.first, entry.second, found->second));
    }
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

void Ui_login_ddrparam::closeEvent(QCloseEvent* event) {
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
