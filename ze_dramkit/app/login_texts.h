#pragma once

#include "language_text.h"

// Texts of the start window and the English texts it gives a new editor window.
namespace login_text {

inline constexpr LangText kPrompt{"Select the chip platform: ", "请选择芯片平台："};
inline constexpr LangText kSubmit{"submit", "确认"};

// A second instance in the same working folder; shown before any language is chosen, so
// both texts at once. %1 the folder.
inline constexpr LangText kFolderInUse{"Error: another instance is using the folder %1",
                                       "Error：另一个实例正在使用文件夹%1"};
// A write into a file in place that a killed run left unfinished, as this start ended it.
inline constexpr LangText kWriteRolledBack{
    "%1: a write into it was interrupted and has been rolled back; it holds its old content",
    "%1：对其的写入曾被中断，已回滚；文件保持原内容"};
inline constexpr LangText kWriteFinished{
    "%1: a write into it was interrupted after its last byte; it holds the new content",
    "%1：对其的写入在最后一个字节后被中断；文件为新内容"};
inline constexpr LangText kWriteLeft{
    "%1: a write into it was interrupted and cannot be ended (%2); its old content is kept in %3",
    "%1：对其的写入曾被中断且无法完成（%2）；原内容保存在%3"};

// Set on the editor window in English mode only; the form carries the Chinese ones.
inline constexpr const char* kEditorDdrbinPlaceholder = "Select ddr bin file";
inline constexpr const char* kEditorSubmit = "submit";
inline constexpr const char* kEditorCreateDdrbin = "Create ddr bin";
inline constexpr const char* kEditorCreateLoader = "Create loader";
inline constexpr const char* kEditorReturn = "Return";
inline constexpr const char* kEditorOverwrite = "Overwrite File";

} // namespace login_text
