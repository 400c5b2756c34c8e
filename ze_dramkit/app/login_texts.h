#pragma once

#include "app/language_text.h"

// Texts of the start window and the English texts it gives a new editor window.
namespace login_text {

inline constexpr LangText kPrompt{"Select the chip platform: ", "请选择芯片平台："};
inline constexpr LangText kSubmit{"submit", "确认"};

// Set on the editor window in English mode only; the form carries the Chinese ones.
inline constexpr const char* kEditorDdrbinPlaceholder = "Select ddr bin file";
inline constexpr const char* kEditorSubmit = "submit";
inline constexpr const char* kEditorCreateDdrbin = "Create ddr bin";
inline constexpr const char* kEditorCreateLoader = "Create loader";
inline constexpr const char* kEditorReturn = "Return";
inline constexpr const char* kEditorOverwrite = "Overwrite File";

} // namespace login_text
