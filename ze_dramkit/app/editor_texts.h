/*
 * Pairs each message of the window in English and Chinese as compile-time constants, from which
 * one half is picked by the window's language before its markers are filled. The texts fall into
 * two layers: the kReason patterns are filled by failure_text(), and its result then goes into the
 * %1 of a failed status or box text. Both halves of a pair need the same set of markers, since the
 * same values are passed whichever half is picked, but the markers may stand in a different order.
 * As inline constants they exist once in the program, so a reference to one stays valid for the
 * whole run.
 */
#pragma once

#include "language_text.h"

// Every message of the editor window, English beside Chinese. %1, %2, %3 stand for the
// chip name, a path, a DRAM type or a reason as each message says.
namespace editor_text {

inline constexpr LangText kReady{
    "Ready: clicked [...] to select ddr bin file",
    "Ready: 请点击【...】选择要修改的文件或者输入文件路径后点击【确认】"};

// Parameter table and type switch.
inline constexpr LangText kTypeShown{
    "OK: get %1 parameter succeed，Creat ddr bin if completed modification.",
    "OK: 获取%1参数成功，请完成配置完成后点击对应的【生成】按钮。"};
inline constexpr LangText kTypeEmptySet{
    "Error: DDR parameter is NULL，please reselect ddr bin which you need modify.",
    "Error: DDR配置参数为空，请先选择要修改原始的文件。"};
// A display that takes long; %1 the number of rows.
inline constexpr LangText kShowingRows{"Showing %1 parameters, please wait…",
                                       "正在显示%1个参数，请稍候……"};
// %1 name, %2 value as typed, %3 effective value.
inline constexpr LangText kInvalidValue{"Error: invalid value of %1: %2 (effective value: %3)",
                                        "Error：参数%1的值无效：%2（有效值：%3）"};
// %1 name: a cell holding a line break or other control character, as a paste brings.
inline constexpr LangText kControlCharacter{
    "Error: the value of %1 holds a line break or other control character",
    "Error：参数%1的值含有换行符或其他控制字符"};
// Marks and tooltips of the table. %1 is the file's value, the bounds or the allowed values.
inline constexpr LangText kWas{"was: %1", "原值：%1"};
// Takes no marker, unlike kWas: a parameter that the file lacks has no earlier value to show.
inline constexpr LangText kNotInFile{"new: the file has no such parameter",
                                     "新增：文件中没有该参数"};
inline constexpr LangText kAllowedRange{"allowed range: %1", "有效值范围：%1"};
// The counterpart of kAllowedRange for a parameter with a fixed list of values instead of bounds;
// %1 is the whole list, already joined into one string.
inline constexpr LangText kAllowedValues{"allowed values: %1", "有效值：%1"};
// %1 name, %2 value, %3 bounds; one line per value under the change report.
inline constexpr LangText kOutOfRangeLine{"outside the allowed range: %1 %2 (%3)",
                                          "超出有效值范围：%1 %2（%3）"};
// Keeps the marker order of kOutOfRangeLine, with the allowed values in place of the bounds, so
// lines of both kinds can stand together in one report. Name A, value 40 and bounds 1-32 give
// "outside the allowed range: A 40 (1-32)" there; value 3 with the list 1, 2, 4 gives "not one of
// the allowed values: A 3 (1, 2, 4)" here.
inline constexpr LangText kNotAnOptionLine{"not one of the allowed values: %1 %2 (%3)",
                                           "不在可选值中：%1 %2（%3）"};
// Asked before anything is written; %1 holds one line per value as above.
inline constexpr LangText kInvalidValuesQuestion{
    "These values lie outside their allowed range or list:\n%1\n\nWrite them anyway?",
    "以下参数值超出有效值范围或不在可选值中：\n%1\n\n是否仍然写入？"};
// Also labels the button that write_opened() offers when the values read back differ from those
// written, so the wording has to fit both that question and the one above.
inline constexpr LangText kWriteAnyway{"Write anyway", "仍然写入"};
// States that no file was touched, which is true only while the question above is asked before the
// first write.
inline constexpr LangText kNotWritten{
    "Nothing was written: values lie outside their allowed range or list.",
    "未写入：有参数值超出有效值范围或不在可选值中。"};
// Goes with a parameter that the file holds, %1 being the value to return to; kClearNewValue is
// the wording for one that the file lacks, where there is nothing to return to and the cell can
// only be emptied.
inline constexpr LangText kRestoreValue{"Restore the file's value: %1", "恢复文件中的值：%1"};
inline constexpr LangText kClearNewValue{"Clear: the file has no such parameter",
                                         "清除：文件中没有该参数"};
inline constexpr LangText kFindPlaceholder{"Find parameter (Enter: next, Esc: close)",
                                           "查找参数（回车：下一个，Esc：关闭）"};
inline constexpr LangText kNotFound{"not found", "未找到"};
inline constexpr LangText kUnwrittenEdits{
    "The edited values have not been written to a file yet. Discard them?",
    "修改的参数值尚未写入文件，是否放弃这些修改？"};
inline constexpr LangText kDiscard{"Discard", "放弃修改"};
// ask_changed_on_disk() puts this on the standard Cancel button, so that the label follows the
// window's language and not the one Qt picks.
inline constexpr LangText kCancel{"Cancel", "取消"};
// %1 is the file. The text explains two buttons by name, so "Overwrite" and "Reload", and the
// bracketed words of the Chinese half, have to match kOverwrite and kReload below; change them
// together.
inline constexpr LangText kChangedOnDisk{
    "%1 changed on disk since it was opened.\n\nOverwrite writes what the table shows over it; "
    "Reload opens it again.",
    "%1在打开后已在磁盘上被修改。\n\n【覆盖】用表格中的值覆盖该文件；【重新加载】重新打开该文件。"};
inline constexpr LangText kOverwrite{"Overwrite", "覆盖"};
inline constexpr LangText kReload{"Reload", "重新加载"};

// Carrying a board's changes from an old release onto the file open (the new release), and
// comparing with another image. %1.. as each text says.
inline constexpr LangText kCarryMenu{"Carry over changes…", "沿用修改…"};
inline constexpr LangText kCompareMenu{"Compare with…", "与文件比较…"};
inline constexpr LangText kClearCompareMenu{"Clear the comparison marks", "清除比较标记"};
inline constexpr LangText kTakeBoardValue{"Take the board's value", "采用板卡的值"};
inline constexpr LangText kCarryTitle{"Carry over changes", "沿用修改"};
inline constexpr LangText kCarryOldLabel{"Old release (the file the board's image was made from):",
                                         "旧版本（板卡镜像所基于的文件）："};
inline constexpr LangText kCarryBoardLabel{
    "Board's image (the old release with the board's changes):",
    "板卡镜像（含板卡修改的旧版本）："};
inline constexpr LangText kOk{"OK", "确定"};
// %1 carried, %2 the board's image, %3 already there, %4 conflicts.
inline constexpr LangText kCarriedStatus{
    "OK: %1 value(s) carried over from %2, %3 already there, %4 conflict(s); nothing is written "
    "until you generate.",
    "OK：已从%2沿用%1个值，%3个已相同，%4个冲突；点击【生成】后才写入文件。"};
// %1 the conflict lines.
inline constexpr LangText kCarryConflictsBox{
    "The board and the new release both changed these parameters; they keep the new release's "
    "value:\n\n%1",
    "以下参数在板卡镜像和新版本中都被修改，保留新版本的值：\n\n%1"};
// %1 name, %2 old release's value, %3 board's, %4 new release's.
inline constexpr LangText kConflictLine{"%1: old release %2, board %3, new release %4",
                                        "%1：旧版本%2，板卡%3，新版本%4"};
// Words for an absent value, so that a marker filled with it does not leave a gap: a conflict line
// can then read "A: old release (none), board 5, new release 7".
inline constexpr LangText kNoValue{"(none)", "（无）"};
// Tooltips: %1 the board's image, %2 the old release's value; a conflict as kConflictLine.
inline constexpr LangText kCarriedTip{"carried over from the board's image %1 (old release: %2)",
                                      "沿用自板卡镜像%1（旧版本：%2）"};
// Leaves out the parameter's name, so each number is one lower than in kConflictLine: %1 is the
// old release's value, %2 the board's and %3 the new release's. Arguments prepared for one text do
// not fit the other.
inline constexpr LangText kConflictTip{"conflict: old release %1, board %2, new release %3",
                                       "冲突：旧版本%1，板卡%2，新版本%3"};
// %1 is the reason. The status form carries the word "Error" itself, while the box form below
// leaves it out; the same split runs through the other pairs of status and box texts for failures.
inline constexpr LangText kCarryFailedStatus{"Error: carry over changes failed: %1",
                                             "Error：沿用修改失败：%1"};
inline constexpr LangText kCarryFailedBox{"Carry over changes failed: %1", "沿用修改失败：%1"};
// %1 the image compared with, %2 its value.
inline constexpr LangText kComparedTip{"%1 holds: %2", "%1中的值：%2"};
// %1 is the image here as in kComparedTip, but there is no %2, since an image without the
// parameter has no value to name.
inline constexpr LangText kComparedMissing{"%1 has no such parameter", "%1中没有该参数"};
// %1 how many differ, %2 the image compared with.
inline constexpr LangText kComparedStatus{"OK: %1 parameter(s) differ from %2",
                                          "OK：有%1个参数与%2不同"};
// %1 is the reason, not the image compared with, which kComparedStatus has as its %2.
inline constexpr LangText kCompareFailedStatus{"Error: compare failed: %1", "Error：比较失败：%1"};
inline constexpr LangText kCompareCleared{"OK: comparison marks cleared", "OK：已清除比较标记"};

// Button tooltips. %1 is a DRAM type.
inline constexpr LangText kTipDbSel{"Choose a DDR bin or loader file", "选择ddr bin或loader文件"};
inline constexpr LangText kTipDbCon{"Open the file named in the path field", "打开路径框中的文件"};
// Names the form's overwrite choice in words, as kTipLdGen does for the loader, so renaming that
// choice means changing both tooltips in both languages.
inline constexpr LangText kTipDbGen{
    "Write the edited parameters into a new DDR bin, or into the file itself when "
    "Overwrite File is selected",
    "将修改后的参数写入新的ddr bin文件；选中覆盖原始文件时写入原文件"};
inline constexpr LangText kTipLdSel{"Choose a loader file", "选择loader文件"};
inline constexpr LangText kTipLdCon{"Open the loader named in the loader path field",
                                    "打开loader路径框中的loader文件"};
inline constexpr LangText kTipLdGen{
    "Write the edited parameters into a new loader, or into the loader itself when "
    "Overwrite File is selected",
    "将修改后的参数打包进新的loader文件；选中覆盖原始文件时写入原文件"};
inline constexpr LangText kTipType{"Show the %1 parameters", "显示%1参数"};
inline constexpr LangText kTipAll{"Show the parameters of every DRAM type",
                                  "显示所有DDR类型的参数"};
inline constexpr LangText kTipReturn{"Return to the start window", "返回开始窗口"};

// A complete status line with its own "Error:". kReasonTableMissing says the same without that
// word, because it is set inside another message, where a second "Error:" would stand in the
// middle of the sentence.
inline constexpr LangText kTableMissing{"Error: description table not found: %1",
                                        "Error：参数描述表不存在：%1"};
// %1 path, %2 what is wrong with it.
inline constexpr LangText kTableUnusable{"Error: description table %1 cannot be used: %2",
                                         "Error：参数描述表%1无法使用：%2"};

// DDR-bin road.
inline constexpr LangText kFileMissing{"Error: file does not exist，please check file path.",
                                       "Error：文件不存在，请检查文件路径是否正确。"};
// %1 is the chip name. This is a request and not a verdict: it leaves it to the user to confirm
// that the file belongs to that chip.
inline constexpr LangText kChipCheck{"please check file is [%1] ddr bin, reselect if not.",
                                     "请确认所选文件是否为【%1】ddr bin文件。如果不是，请重选。"};
inline constexpr LangText kNoParamsStatus{
    "ERROR: get DDR parameter fail, please check file is ddr bin.",
    "ERROR： 获取DDR参数，失败。请检查所选文件是否为ddr bin文件。"};
inline constexpr LangText kNoParamsBox{"get DDR parameter fail, please check file is ddr bin.",
                                       "获取DDR参数，失败。请检查所选文件是否为ddr bin文件。"};
// %1 is the tool. Kept apart from kNoParamsStatus because the remedy differs: here the user should
// check the installation, there the choice of file.
inline constexpr LangText kToolUnrunnableStatus{
    "ERROR: cannot run %1, please check the installation.", "ERROR：无法运行%1，请检查安装。"};
inline constexpr LangText kToolUnrunnableBox{"cannot run %1, please check the installation.",
                                             "无法运行%1，请检查安装。"};
inline constexpr LangText kParamsObtained{
    "OK：get DDR prameter succeed, please select dram type which need modify.",
    "OK：获取DDR参数，成功。请选择要修改参数的DDR类型。"};
inline constexpr LangText kNothingToGenerate{"Error: DDR parameter is NULL.",
                                             "Error: DDR配置参数为空，请先读取"};
inline constexpr LangText kGeneratedStatus{"OK：Create ddr bin succeed. file path: %1",
                                           "OK：生成ddr bin，成功。文件路径为：%1"};
// %1 is the path and %2 a further block set off by a blank line. A single call arg(path, block)
// fills both in one pass; chained calls would also replace a "%2" that the path itself contains.
inline constexpr LangText kGeneratedBox{"Crete ddr bin succeed, file path: %1\n\n%2",
                                        "生成ddr bin，成功。文件路径为：%1\n\n%2"};
// %1 is a finished reason, such as the result of failure_text(): "Error: Create ddr bin fail: file
// does not exist: /a/b.bin". The reason therefore has to read well after a colon and needs no
// "Error" of its own.
inline constexpr LangText kGenerateFailedStatus{"Error: Create ddr bin fail: %1",
                                                "Error：生成ddr bin，失败：%1"};
inline constexpr LangText kGenerateFailedBox{"Create ddr bin fail: %1", "生成ddr bin，失败：%1"};

// Refusals before anything is opened or written. %1 the path; for the work folder %2 why.
inline constexpr LangText kNotRegularFile{"Error: not a regular file: %1",
                                          "Error：不是普通文件：%1"};
inline constexpr LangText kLoaderInWorkDir{
    "Error: the loader image lies in the work folder output; move it elsewhere: %1",
    "Error：loader文件位于工作目录output中，请移到别处：%1"};
inline constexpr LangText kWorkDirUnusable{"Error: the work folder %1 cannot be used: %2",
                                           "Error：工作目录%1无法使用：%2"};

// Loader road.
inline constexpr LangText kLoaderUnsupported{"[%1]，unsupported.", "【%1】，暂不支持该功能。"};
inline constexpr LangText kLoaderMissing{"Error: loader file does not exist",
                                         "Error：loader文件不存在"};
inline constexpr LangText kUnpackFailedStatus{
    "Error: loader unpack fail, please check file is loader.",
    "Error：解包失败，请检查该文件是否为loader文件。"};
inline constexpr LangText kUnpackFailedBox{"loader unpack fail, please check file is loader.",
                                           "解包失败，请检查该文件是否为loader文件。"};
inline constexpr LangText kLoaderChipCheck{
    "please check file is [%1】loader, reselect if not.",
    "请确认所选文件是否为【%1】loader文件。如果不是，请重选。"};
inline constexpr LangText kLoaderOpened{
    "OK: get DDR parameter succeed, please select dram type which need modify",
    "OK： 获取DDR参数，成功。请选择要配置的DDR类型。"};
// Has no marker, as the notice is the same for every loader. It concerns the packing around the
// DDR parameters and not their values, which is why it still allows the generated loader for
// debugging and points to the DDR bin for everything else.
inline constexpr LangText kPackingDifferences{
    "The loader file generated by the tool may have different packing parameters from the "
    "original loader file. Therefore, the Loader generated by the tool is only use for "
    "debugging DDR parameter. After DDR parameter debugging, select create the DDR bin file "
    "and pack the generated DDR bin file in the code project.",
    "该工具重新生成的loader文件与原始loader文件可能存在打包参数的差异，因此通过该工具生成的"
    "loader仅供调测DDR参数使用。正式使用的loader，请选择生成ddr bin文件，并将生成的ddr bin"
    "文件放入代码工程中进行打包。"};
inline constexpr LangText kLoaderNothingToGenerate{"Error: DDR parameter is NULL",
                                                   "Error: DDR配置参数为空，请先读取"};
// For a generate request with no loader loaded, as the Chinese half spells out. It carries no
// reason, unlike kLoaderFailedStatus, which reports an attempt that went wrong.
inline constexpr LangText kNoLoader{"Error: Create loader fail",
                                    "Error： 生成loader，失败。请先加载loader文件。"};
inline constexpr LangText kLoaderGeneratedStatus{"OK: Create loader succeed, file path：%1",
                                                 "OK: 生成loader，成功。文件路径为：%1"};
inline constexpr LangText kLoaderGeneratedBox{"Create loader succeed, file path：%1\n\n%2",
                                              "生成loader，成功。文件路径为：%1\n\n%2"};
inline constexpr LangText kLoaderFailedStatus{"Error: Create loader fail: %1",
                                              "Error：生成loader，失败：%1"};
inline constexpr LangText kLoaderFailedBox{"Create loader fail: %1", "生成loader，失败：%1"};

// Either road, a file written into the working folder that could not be listed as kept: the
// launcher would remove it with the folder. %1 is the file, %2 the system's words.
inline constexpr LangText kUnkeptStatus{
    "Warning: %1 was written, but could not be recorded as kept (%2); copy it elsewhere "
    "before closing this window.",
    "Warning：已写入%1，但无法记录为保留文件（%2）；请在关闭本窗口前将其复制到其他位置。"};
// Uses the numbers of kUnkeptStatus, although %2 comes first in the sentence: QString::arg goes by
// a marker's number and not its place, so the file is still the first argument and the system's
// words the second.
inline constexpr LangText kUnkeptLine{
    "The file could not be recorded as kept (%2): copy %1 elsewhere before closing this "
    "window, or the next start removes it with the working folder.",
    "无法将该文件记录为保留文件（%2）：请在关闭本窗口前将%1复制到其他位置，否则下次启动时它会随"
    "工作目录一起被删除。"};

// Why a step failed, the reason inside the failure texts above. %1 is the file, folder or tool
// concerned, %2 the detail: the system's or the tool's own words, or NAME=VALUE.
inline constexpr LangText kReasonToolUnrunnable{"cannot run %1", "无法运行%1"};
// Adds no words of its own, so tool and detail have to form a phrase together: subject "sometool"
// with detail "exited with 1" reads "sometool exited with 1".
inline constexpr LangText kReasonToolFailed{"%1 %2", "%1 %2"};
// The %3 does not come from the failure: failure_text() fills it with the engine's time limit for
// tools. There is no %2, so any detail the failure carries is not shown.
inline constexpr LangText kReasonToolTimedOut{"%1 did not finish within %3 s", "%1未在%3秒内完成"};
inline constexpr LangText kReasonNotFound{"file does not exist: %1", "文件不存在：%1"};
inline constexpr LangText kReasonNotRegularFile{"not a regular file: %1", "不是普通文件：%1"};
// The detail comes before the file, as in "Permission denied: /a/b.bin". The write reason below
// has the same form, so only the message around it tells reading from writing.
inline constexpr LangText kReasonReadFailed{"%2: %1", "%2：%1"};
inline constexpr LangText kReasonWriteFailed{"%2: %1", "%2：%1"};
// %2 is the number of names, that is of hard links, so a file with one additional link reads "has
// 2 names". The advice works because a new file leaves the linked one alone.
inline constexpr LangText kReasonSeveralNames{"%1 has %2 names; write a new file instead",
                                              "%1有%2个文件名（硬链接）；请写入一个新文件"};
// Reaches the user when they cancel the question of kChangedOnDisk, as a status line, or when a
// write that was already allowed to overwrite still fails for this reason, then in a box too.
inline constexpr LangText kReasonChangedSinceOpened{"%1 changed on disk since it was opened",
                                                    "%1在打开后已被修改"};
inline constexpr LangText kReasonLockedByOther{
    "%1 is being written by %2; try again when it is done", "%1正在被%2写入；请在其完成后再试"};
// %2 may run over several lines and so starts on a line of its own. The file's name is not used,
// and write_opened() can put a button below this text that writes without requiring the
// comparison.
inline constexpr LangText kReasonVerifyMismatch{
    "the new file does not hold what was written (written => read back):\n%2",
    "新文件中的值与写入的不符（写入 => 读回）：\n%2"};
inline constexpr LangText kReasonNoParameters{"no parameter found in %1", "%1中没有参数"};
inline constexpr LangText kReasonBadListing{"%1: %2", "%1：%2"};
// The short form of kLoaderInWorkDir, for use inside another message; it drops both "Error:" and
// the advice to move the file.
inline constexpr LangText kReasonLoaderInWorkDir{
    "the loader image lies in the work folder output: %1", "loader文件位于工作目录output中：%1"};
inline constexpr LangText kReasonWorkDirUnusable{"work folder %1 cannot be used: %2",
                                                 "工作目录%1无法使用：%2"};
inline constexpr LangText kReasonTableMissing{"description table not found: %1",
                                              "参数描述表不存在：%1"};
inline constexpr LangText kReasonTableUnusable{"description table %1 cannot be used: %2",
                                               "参数描述表%1无法使用：%2"};
// The status line of a write that waits for another writer of its file, beside a Cancel.
inline constexpr LangText kWaitingForWriter{"Waiting for %2 to finish writing %1 (up to %3 s)",
                                            "正在等待%2完成写入%1（最多%3秒）"};
// Fits the %2 of kWaitingForWriter, kReasonLockedByOther and kReasonWaitCancelled when there is no
// name to give for the other writer.
inline constexpr LangText kAnotherProgram{"another program", "另一个程序"};
// write_opened() shows this in the status bar only, since the user caused it. %1 is the file and
// %2 the writer waited for.
inline constexpr LangText kReasonWaitCancelled{
    "%1 was not written: the wait for %2 to finish writing it was cancelled",
    "%1未写入：已取消等待%2完成写入"};
// Begins with "written" because the data did reach the file. write_opened() shows it on its own
// for that reason: inside a failed status text it would claim that nothing was produced.
inline constexpr LangText kReasonSyncFailed{"written, but the folder could not be synced: %2",
                                            "已写入，但无法同步文件夹：%2"};

} // namespace editor_text
