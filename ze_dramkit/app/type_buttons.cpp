/*
 * Sets which buttons of the form can be pressed from the parameters of a set. The type buttons are
 * worked out afresh on each call with a non-empty set.
 */
#include "type_buttons.h"

#include <QPushButton>

namespace {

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

void enable_type_buttons(Ui_ddrparam& form, const DdrParamSet& params) {
    if (params.isEmpty())
        return;
    for (QPushButton* button : {form.pushButton_db_gen, form.pushButton_ld_gen,
                                form.pushButton_common, form.pushButton_all})
        button->setEnabled(true);
    // Clearing them first matters because the loop below only enables: a type usable in the
    // previous set would otherwise stay enabled.
    for (const TypeButton& type : kTypeButtons)
        (form.*type.button)->setEnabled(false);
    for (const TypeButton& type : kTypeButtons) {
        const QString frequency = QString::fromLatin1(type.frequency);
        // The comparison is textual: "1560" enables the button, "0" leaves it disabled, and so
        // does a missing name.
        if (params.contains(frequency) && params.value(frequency) != QLatin1String("0"))
            (form.*type.button)->setEnabled(true);
    }
}
