#include "app/login_ddrparam.h"

void Ui_login_ddrparam::clicked_button_ld_sel() {}
void Ui_login_ddrparam::clicked_button_ld_con() {}
void Ui_login_ddrparam::clicked_button_ld_gen() {}
