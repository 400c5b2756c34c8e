#include "app/login_ddrparam.h"

bool Ui_login_ddrparam::show_ddr_params_tableWidget(const QString&, const QString&) {
    return false;
}
void Ui_login_ddrparam::enable_pushbutton_dram_type(const DdrParamSet&) {}
bool Ui_login_ddrparam::update_ddr_params_by_tableWidget(bool) {
    return false;
}
void Ui_login_ddrparam::clicked_button_dram_type(const QString&) {}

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
