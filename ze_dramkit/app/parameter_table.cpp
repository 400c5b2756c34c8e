#include "app/editor_texts.h"
#include "app/empty_delegate.h"
#include "app/login_ddrparam.h"
#include "image/console_trace.h"
#include "params/chip_table.h"
#include "params/description_view.h"
#include "params/effective_value.h"

#include <QComboBox>
#include <QHeaderView>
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
    table->setRowCount(0);
    table->clear();
    table->setColumnCount(static_cast<int>(view.labels.size()));
    table->setRowCount(static_cast<int>(view.rows.size()));
    table->setHorizontalHeaderLabels(view.labels);

    const QFont font = value_font();
    for (int row = 0; row < view.rows.size(); ++row) {
        const QStringList& cells = view.rows.at(row);
        const QString& name = cells.at(kName);
        const QString& effective = cells.at(kEffective);
        const bool options = effective_value::is_options(effective);

        table->setItem(row, kName, new QTableWidgetItem(name));
        if (res_dict.contains(name)) {
            const QString value = res_dict.value(name);
            auto* item = new QTableWidgetItem(value);
            item->setFont(font);
            table->setItem(row, kValue, item);
            if (options) {
                QStringList allowed = effective_value::options(effective);
                if (!allowed.contains(value))
                    allowed.append(value);
                auto* combo = new QComboBox;
                combo->addItems(allowed);
                combo->setCurrentText(value);
                combo->setFont(font);
                table->setCellWidget(row, kValue, combo);
            } else if (effective_value::is_fixed(effective)) {
                item->setFlags(Qt::ItemIsEnabled);
            }
        }
        table->setItem(row, kEffective,
                       new QTableWidgetItem(options ? QStringLiteral("|") : effective));
        table->setItem(row, kUnit, new QTableWidgetItem(cells.at(kUnit)));
        table->setItem(row, kDescription, new QTableWidgetItem(cells.at(kDescription)));
    }

    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setAlternatingRowColors(true);
    for (int column = 0; column < table->columnCount(); ++column)
        table->setItemDelegateForColumn(column, column == kValue ? nullptr : empty_delegate_);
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
            if (!range->contains(*number))
                trace_line(QStringLiteral("%1 %2 %3").arg(name).arg(*number).arg(effective));
        }
    }
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* value_item = table->item(row, kValue);
        if (value_item)
            res_dict.insert(table->item(row, kName)->text(), value_item->text());
    }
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
