#include "app/login_ddrparam.h"

void Ui_login_ddrparam::clicked_button_db_sel() {}
void Ui_login_ddrparam::clicked_button_db_con() {}
void Ui_login_ddrparam::clicked_button_db_gen() {}
