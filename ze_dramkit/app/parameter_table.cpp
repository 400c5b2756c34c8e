#include "parameter_table.h"

#include "busy_cursor.h"
#include "core/console_trace.h"
#include "editor_notifier.h"
#include "editor_texts.h"
#include "failure_text.h"
#include "params/description_view.h"
#include "params/effective_value.h"
#include "params/value_rules.h"
#include "table_key_guard.h"
#include "value_combo_box.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QItemDelegate>
#include <QMenu>
#include <algorithm>
#include <utility>

namespace {

using Column = ParameterTable::Column;
constexpr Column kName = ParameterTable::kName;
constexpr Column kValue = ParameterTable::kValue;
constexpr Column kEffective = ParameterTable::kEffective;
constexpr Column kUnit = ParameterTable::kUnit;
constexpr Column kDescription = ParameterTable::kDescription;

QFont value_font() {
    return QFont(QStringLiteral("Times"), 12, QFont::Black);
}

// The one height of every row: that of the tallest thing a row shows, measured once per font
// in a table like the parameter table, with a value cell in its font, a list's box born in the
// viewport as the table's are, and a description in the scripts the tables are written in.
int row_height(const QFont& font) {
    static QHash<QString, int> heights;
    const auto known = heights.constFind(font.key());
    if (known != heights.cend())
        return *known;
    QTableWidget probe(1, 2);
    probe.setWordWrap(false);
    probe.setFont(font);
    probe.viewport()->setFont(value_font());
    probe.setItemDelegateForColumn(1, new QItemDelegate(&probe));
    auto* value = new QTableWidgetItem(QStringLiteral("0x0"));
    value->setFont(value_font());
    probe.setItem(0, 0, value);
    auto* box = new QComboBox(probe.viewport());
    box->addItems({QStringLiteral("0"), QStringLiteral("0x0")});
    probe.setCellWidget(0, 0, box);
    probe.setItem(0, 1, new QTableWidgetItem(QStringLiteral("参数说明，Ag —— Ω")));
    // The rows' header may want more for its numbers, in its own font; its least is ours.
    probe.verticalHeader()->setMinimumSectionSize(0);
    const int height = std::max(static_cast<QAbstractItemView&>(probe).sizeHintForRow(0),
                                probe.verticalHeader()->sectionSizeHint(0));
    heights.insert(font.key(), height);
    return height;
}

// Whether a text may need more than the one height: a line break, or a character of a script
// the probe did not try, which another font with other heights may draw.
bool may_need_own_height(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            return true;
        return !(u < 0x100 || (u >= 0x370 && u < 0x400) || (u >= 0x2000 && u < 0x2070) ||
                 (u >= 0x3000 && u < 0x3040) || (u >= 0x4e00 && u < 0xa000) ||
                 (u >= 0xff00 && u < 0xfff0));
    });
}

// The full effective value of an options row rides on its column 2 cell, which shows "|".
constexpr int kRuleRole = Qt::UserRole;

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

// The columns take the widths Qt's sizing to contents gives, the last one stretching to the
// view's edge; with their mode Fixed a resize of the window measures nothing again.
void size_columns(QTableWidget& table) {
    QHeaderView& columns = *table.horizontalHeader();
    table.doItemsLayout();
    columns.setSectionResizeMode(QHeaderView::ResizeToContents);
    // Asking for the length runs the resize the mode has just asked for.
    columns.length();
    columns.setSectionResizeMode(QHeaderView::Fixed);
    // The list boxes stand on their cells when the display returns, not after a later layout.
    table.doItemsLayout();
}

} // namespace

bool ParameterTable::show_rows(const QString& cfg_path, const QString& dram_type) {
    if (read_back_.isEmpty())
        return true;
    const QString language = notifier_->window_language();
    const Outcome<DescriptionView> result = get_description_view(cfg_path, dram_type, language);
    if (!result.ok()) {
        const Failure& failure = result.failure();
        if (failure.kind == Failure::Kind::TableMissing)
            notifier_->show_status(
                notifier_->text(editor_text::kTableMissing).arg(failure.subject));
        else
            notifier_->show_status(notifier_->text(editor_text::kTableUnusable)
                                       .arg(failure.subject, reason_text(failure, language)));
        return false;
    }
    const DescriptionView& view = result.value();

    QTableWidget* table = this;
    SlowWorkNotice notice([this, &view] {
        notifier_->show_status(notifier_->text(editor_text::kShowingRows).arg(view.rows.size()));
        // The status line alone: the half-filled table is painted once it is complete.
        setUpdatesEnabled(false);
        notifier_->paint_status();
        setUpdatesEnabled(true);
    });
    filling_table_ = true;
    // Removing the rows deletes every item and combo box of the earlier display. A model
    // reset (clear()) would do the same and repaint the whole viewport once more.
    table->setRowCount(0);
    // Rows with and without a list come out one height, none lower than the list's box; new
    // rows take it without being measured.
    QHeaderView& row_header = *table->verticalHeader();
    row_header.setMinimumSectionSize(row_height(table->font()));
    row_header.setDefaultSectionSize(row_height(table->font()));
    // A combo box shown in a shown viewport asks the X server where the pointer is; shown with
    // the viewport, the boxes of the display ask once.
    table->viewport()->hide();
    table->setColumnCount(static_cast<int>(view.labels.size()));
    table->setRowCount(static_cast<int>(view.rows.size()));
    table->setHorizontalHeaderLabels(view.labels);

    const QFont font = value_font();
    const QString allowed_values = notifier_->text(editor_text::kAllowedValues);
    const DdrParamSet& values = edit_->values();
    unread_.clear();
    QVector<int> own_height_rows;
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
        if (values.contains(name)) {
            const QString value = values.value(name);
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
                        [this, row] { value_committed(row); });
                connect(combo, &ValueComboBox::opening, this,
                        [this, row] { setCurrentCell(row, kValue); });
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
        if (values.contains(name))
            mark_value_row(row);
        if (std::any_of(cells.cbegin(), cells.cend(), may_need_own_height) ||
            may_need_own_height(values.value(name)))
            own_height_rows.append(row);
    }
    filling_table_ = false;
    table->viewport()->show();
    notice.check();
    size_columns(*table);
    if (!own_height_rows.isEmpty()) {
        for (int row : own_height_rows)
            table->resizeRowToContents(row);
        // The columns are measured over the rows in view, which the taller rows change.
        size_columns(*table);
    }
    return true;
}

bool ParameterTable::read_back(bool remove_CellWidget) {
    QTableWidget* table = this;
    const int rows = table->rowCount();
    // A pasted cell of two lines would write an entry of its own into the apply text.
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* cell = table->item(row, kValue);
        if (cell && value_rules::holds_control_character(cell->text())) {
            notifier_->show_status(notifier_->text(editor_text::kControlCharacter)
                                       .arg(table->item(row, kName)->text()));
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
            value_rules::check(effective, value, edit_->opened_values().value(name));
        if (problem && value_rules::stops_read_back(*problem)) {
            // The read-back set keeps its values: nothing of this read-back is stored.
            trace_line(QStringLiteral("invalid value: %1 %2 %3").arg(name, value, effective));
            notifier_->show_status(
                notifier_->text(editor_text::kInvalidValue).arg(name, value, effective));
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
    // The second pass: every value cell's text goes into the edit, which has most of them
    // from their commits; what it lacks (a name listed in two rows, say) is one step of its
    // journal.
    QList<QPair<QString, QString>> read_back;
    for (int row = 0; row < rows; ++row) {
        if (table->item(row, kValue))
            read_back.append({table->item(row, kName)->text(), current_value(row)});
    }
    if (edit_->store(read_back, EditChange::Origin::Typed))
        emit journal_changed();
    read_back_ = edit_->values();
    unread_.clear();
    return true;
}

ParameterTable::ParameterTable(QWidget* parent)
    : QTableWidget(parent) {}

void ParameterTable::attach(ImageEdit& edit, EditorNotifier& notifier,
                            QAbstractItemDelegate* read_only) {
    edit_ = &edit;
    notifier_ = &notifier;
    QTableWidget* table = this;
    // The look every display has, set once: the delegates and the alternating colours repaint
    // the whole viewport whenever they are set, even to what they already were.
    table->horizontalHeader()->setStretchLastSection(true);
    // Sized by the display, not by the headers, which would measure again at every resize.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A description wider than the view is cut at its edge: a row's height does not follow the
    // window's width.
    table->setWordWrap(false);
    table->setAlternatingRowColors(true);
    // The combo boxes are born in the viewport and take its font, the value cells' font: a
    // font set on a box afterwards would build its list at once, for every box of a display.
    table->viewport()->setFont(value_font());
    for (int column = kName; column <= kDescription; ++column)
        table->setItemDelegateForColumn(column, column == kValue ? nullptr : read_only);
    new TableKeyGuard(table, kName, kValue);
    // Tab leaves the table for the next control; the arrow keys move inside it.
    table->setTabKeyNavigation(false);
    // A shown value that changes may change its column's width and its row's height; a mark's
    // colour or tooltip changes neither.
    connect(table->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                if (filling_table_ || first.column() > kValue || last.column() < kValue ||
                    (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) &&
                     !roles.contains(Qt::FontRole)))
                    return;
                resizeColumnToContents(kValue);
                for (int row = first.row(); row <= last.row(); ++row) {
                    const QTableWidgetItem* cell = item(row, kValue);
                    if ((cell && may_need_own_height(cell->text())) ||
                        rowHeight(row) != row_height(font()))
                        resizeRowToContents(row);
                }
            });
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_table_ && item->column() == kValue)
            value_committed(item->row());
    });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, &ParameterTable::show_value_menu);
}

void ParameterTable::set_extras(RowExtras* extras) {
    extras_ = extras;
}

void ParameterTable::edit_replaced() {
    read_back_ = edit_->values();
    unread_.clear();
    emit journal_changed();
}

QString ParameterTable::current_value(int row) const {
    if (const auto* combo = qobject_cast<const QComboBox*>(cellWidget(row, kValue)))
        return combo->currentText();
    const QTableWidgetItem* cell = item(row, kValue);
    return cell ? cell->text() : QString();
}

int ParameterTable::row_of(const QString& name) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (item(row, kName) && item(row, kName)->text() == name)
            return row;
    }
    return -1;
}

void ParameterTable::mark_value_row(int row) {
    QTableWidgetItem* cell = item(row, kValue);
    const QTableWidgetItem* name_item = item(row, kName);
    const QTableWidgetItem* effective_item = item(row, kEffective);
    if (!cell || !name_item || !effective_item)
        return;
    const QString name = name_item->text();
    const QString value = current_value(row);

    using value_marks::Mark;
    Mark mark = Mark::None;
    QStringList tips;
    const DdrParamSet& opened_values = edit_->opened_values();
    if (opened_values.contains(name)) {
        const QString was = opened_values.value(name);
        if (value != was) {
            mark = Mark::Changed;
            tips.append(notifier_->text(editor_text::kWas).arg(was));
        }
    } else if (!value.isEmpty()) {
        mark = Mark::Changed;
        tips.append(notifier_->text(editor_text::kNotInFile));
    }
    // Every rule of the name, under every DRAM type, as a write would check it.
    for (const EditProblem& problem : edit_->problems_of(name, value)) {
        using Kind = EditProblem::Kind;
        if (problem.kind == Kind::ControlCharacter || problem.kind == Kind::UnknownName)
            continue;
        mark = Mark::OutOfRange;
        tips.append(notifier_
                        ->text(problem.kind == Kind::NotListed ? editor_text::kAllowedValues
                                                               : editor_text::kAllowedRange)
                        .arg(problem.rule));
    }
    if (extras_)
        extras_->mark(name, value, mark, tips);
    auto* combo = qobject_cast<QComboBox*>(cellWidget(row, kValue));
    value_marks::show(*cell, combo, mark, tips.join(QLatin1Char('\n')));
}

void ParameterTable::mark_all_rows() {
    for (int row = 0; row < rowCount(); ++row)
        mark_value_row(row);
}

void ParameterTable::show_value_menu(const QPoint& position) {
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || index.column() != kValue || !item(index.row(), kValue))
        return;
    const int row = index.row();
    const QString name = item(row, kName)->text();
    const bool in_file = edit_->opened_values().contains(name);
    const QString was = edit_->opened_values().value(name);
    QMenu menu(window());
    QAction* restore =
        menu.addAction(in_file ? menu_text(notifier_->text(editor_text::kRestoreValue).arg(was))
                               : notifier_->text(editor_text::kClearNewValue));
    restore->setEnabled(current_value(row) != (in_file ? was : QString()));
    connect(restore, &QAction::triggered, this, [this, row] { restore_file_value(row); });
    if (extras_)
        extras_->add_menu_entries(menu, name);
    menu.exec(viewport()->mapToGlobal(position));
}

void ParameterTable::value_committed(int row) {
    const QString name = item(row, kName)->text();
    const bool stored =
        !putting_value_ && edit_->store(name, current_value(row), EditChange::Origin::Typed);
    mark_value_row(row);
    if (!stored)
        return;
    unread_.insert(name);
    emit journal_changed();
}

void ParameterTable::restore_file_value(int row) {
    const QString name = item(row, kName)->text();
    const QString was = edit_->opened_values().value(name);
    const bool stored = edit_->store(name, was, EditChange::Origin::Restored);
    put_value(name, was, false);
    if (!stored)
        return;
    unread_.insert(name);
    emit journal_changed();
}

void ParameterTable::store(const QList<QPair<QString, QString>>& values,
                           EditChange::Origin origin) {
    const bool stored = edit_->store(values, origin);
    for (const auto& [name, value] : values)
        put_value(name, value, false);
    if (!stored)
        return;
    // The rows now show what the edit holds: nothing of these names waits for a read-back.
    const QList<EditChange>& step = edit_->journal().at(edit_->steps_done() - 1);
    for (const EditChange& change : step)
        unread_.remove(change.name);
    follow_edit(step);
    emit journal_changed();
}

void ParameterTable::undo() {
    put_back(edit_->undo(), true);
}

void ParameterTable::redo() {
    put_back(edit_->redo(), false);
}

void ParameterTable::put_back(const QList<EditChange>& step, bool undone) {
    if (step.isEmpty())
        return;
    QList<EditChange> unshown;
    for (const EditChange& change : step) {
        const std::optional<QString>& value = undone ? change.before : change.after;
        if (put_value(change.name, value.value_or(QString()), true))
            unread_.insert(change.name);
        else
            unshown.append(change);
    }
    // Under another DRAM type: no row reads the value back, the set holds it at once.
    for (EditChange& change : unshown) {
        if (undone)
            std::swap(change.before, change.after);
    }
    follow_edit(unshown);
    emit journal_changed();
}

void ParameterTable::follow_edit(const QList<EditChange>& changes) {
    for (const EditChange& change : changes) {
        if (unread_.contains(change.name))
            continue;
        if (change.after)
            read_back_.insert(change.name, *change.after);
        else
            read_back_.remove(change.name);
    }
}

bool ParameterTable::put_value(const QString& name, const QString& value, bool go_to) {
    QTableWidget* table = this;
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
        if (!cell && go_to) {
            cell = new QTableWidgetItem;
            cell->setFont(value_font());
            table->setItem(row, kValue, cell);
        }
        if (!cell)
            continue;
        cell->setText(value);
        mark_value_row(row);
        if (go_to) {
            table->setCurrentCell(row, kValue);
            table->scrollToItem(cell);
        }
    }
    putting_value_ = false;
    return shown;
}
