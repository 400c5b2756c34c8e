#include "app/busy_cursor.h"
#include "app/caller_dir.h"
#include "app/editor_texts.h"
#include "app/failure_text.h"
#include "app/login_ddrparam.h"
#include "image/regular_file.h"
#include "image/work_dir_guard.h"
#include "params/chip_table.h"

#include <QFileInfo>

namespace {

const QString kRevealLoaderWord = QStringLiteral("quibex");
const QString kRevealAllWord = QStringLiteral("bez_mugol");

} // namespace

void Ui_login_ddrparam::clicked_button_db_sel() {
    if (!discard_opened_set())
        return;
    lineEdit_ddrbin->setText(choose_file());
    clicked_button_db_con();
}

void Ui_login_ddrparam::clicked_button_db_con() {
    if (!discard_opened_set())
        return;
    ddr_bin_file_path = lineEdit_ddrbin->text();
    if (ddr_bin_file_path == kRevealLoaderWord) {
        reveal_loader_controls();
        return;
    }
    if (ddr_bin_file_path == kRevealAllWord) {
        pushButton_all->setVisible(true);
        return;
    }
    ddr_bin_file_path = caller_dir::resolve(ddr_bin_file_path);
    if (!QFileInfo::exists(ddr_bin_file_path)) {
        show_status(text(editor_text::kFileMissing));
        return;
    }
    // Nothing opens a FIFO or device, not even the loader test, and output/ must be ours.
    std::optional<Failure> refused = regular_file::refuse_special(ddr_bin_file_path);
    if (!refused)
        refused = work_dir::prepare();
    if (refused) {
        show_refusal(*refused);
        return;
    }
    if (modify_ddr_bin::check_if_loadr_file(ddr_bin_file_path)) {
        hand_over_loader();
        return;
    }
    pushButton_ld_gen->hide();
    lineEdit_pack_args->hide();

    const DdrDump dump = [this] {
        BusyCursor busy;
        return modify_ddr_bin::get_ddr_params(ddr_bin_file_path, chip_name);
    }();
    res_dict = dump.params;
    if (dump.check_code != 0)
        show_warning_message(text(editor_text::kChipCheck).arg(chip_name));
    if (res_dict.isEmpty()) {
        report_no_parameters(dump);
    } else {
        show_status(text(editor_text::kParamsObtained));
        remember_opened_file();
    }

    if (!show_ddr_params_tableWidget(chip_table::description_table(chip_name),
                                     QStringLiteral("COMMON"))) {
        // The table still holds the earlier file's rows; a generate would write them into
        // this file. Without a table for its parameters the file counts as not opened.
        res_dict.clear();
        return;
    }
    enable_pushbutton_dram_type(res_dict);
}

void Ui_login_ddrparam::report_no_parameters(const DdrDump& dump) {
    using Kind = Failure::Kind;
    if (dump.failure && dump.failure->kind == Kind::ToolUnrunnable) {
        show_status(text(editor_text::kToolUnrunnableStatus).arg(dump.failure->subject));
        show_error_message(text(editor_text::kToolUnrunnableBox).arg(dump.failure->subject));
        return;
    }
    show_status(text(editor_text::kNoParamsStatus));
    // The box says what went wrong on a line of its own; a dump that ran and found nothing
    // is what its first line says already.
    QString box = text(editor_text::kNoParamsBox);
    if (dump.failure && dump.failure->kind != Kind::NoParameters)
        box += QLatin1Char('\n') + failure_text(*dump.failure, language);
    show_error_message(box);
}

void Ui_login_ddrparam::clicked_button_db_gen() {
    if (res_dict.isEmpty()) {
        show_status(text(editor_text::kNothingToGenerate));
        return;
    }
    if (!update_ddr_params_by_tableWidget(false) || !confirm_invalid_values())
        return;
    if (const std::optional<Failure> stray = work_dir::check_scratch_target(ddr_bin_file_path)) {
        const QString reason = failure_text(*stray, language);
        show_status(text(editor_text::kGenerateFailedStatus).arg(reason));
        show_error_message(text(editor_text::kGenerateFailedBox).arg(reason));
        return;
    }
    const Outcome<QString> written = [this] {
        BusyCursor busy;
        return modify_ddr_bin::update_ddr_bin(res_dict, ddr_bin_file_path,
                                              !radioButton->isChecked());
    }();
    if (!written.ok()) {
        const QString reason = failure_text(written.failure(), language);
        show_status(text(editor_text::kGenerateFailedStatus).arg(reason));
        show_error_message(text(editor_text::kGenerateFailedBox).arg(reason));
        return;
    }
    remember_written_values();
    report_generated(editor_text::kGeneratedStatus, editor_text::kGeneratedBox, written.value());
}
