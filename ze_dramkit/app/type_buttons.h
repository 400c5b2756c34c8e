#pragma once

#include "image/modify_ddr_bin.h"
#include "ui_ui_login_ddrparam.h"

// Enables the generate buttons, "COMMON" and "ALL", and each DRAM type button whose frequency
// parameter is in the set and not "0". An empty set changes nothing.
void enable_type_buttons(Ui_ddrparam& form, const DdrParamSet& params);
