#include "busy_cursor.h"
#include "caller_dir.h"
#include "editor_texts.h"
#include "failure_text.h"
#include "guarded_write.h"
#include "login_ddrparam.h"
#include "params/chip_table.h"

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
    OpenResult opened = [this] {
        BusyCursor busy;
        return open_image(ddr_bin_file_path, chip_name);
    }();
    if (opened.step == OpenStep::Refused && !opened.image.ok()) {
        if (opened.image.failure().kind == Failure::Kind::NotFound)
            show_status(text(editor_text::kFileMissing));
        else
            show_refusal(opened.image.failure());
        return;
    }
    if (opened.kind == ImageKind::Loader) {
        hand_over_loader(opened);
        return;
    }
    pushButton_ld_gen->hide();
    lineEdit_pack_args->hide();

    if (opened.check_code != 0)
        show_warning_message(text(editor_text::kChipCheck).arg(chip_name));
    if (!opened.image.ok()) {
        report_no_parameters(opened.image.failure());
        return;
    }
    take_opened(std::move(opened.image.value()));
    show_status(text(editor_text::kParamsObtained));
    if (!show_ddr_params_tableWidget(chip_table::description_table(chip_name),
                                     QStringLiteral("COMMON"))) {
        // The table still holds the earlier file's rows; a generate would write them into
        // this file. Without a table for its parameters the file counts as not opened.
        end_edit();
        return;
    }
    // A file opened again starts at its first row, not where the last one was scrolled to.
    tableWidget->scrollToTop();
    enable_pushbutton_dram_type(res_dict);
}

void Ui_login_ddrparam::report_no_parameters(const Failure& failure) {
    using Kind = Failure::Kind;
    if (failure.kind == Kind::ToolUnrunnable) {
        show_status(text(editor_text::kToolUnrunnableStatus).arg(failure.subject));
        show_error_message(text(editor_text::kToolUnrunnableBox).arg(failure.subject));
        return;
    }
    show_status(text(editor_text::kNoParamsStatus));
    // The box says what went wrong on a line of its own; a dump that ran and found nothing
    // is what its first line says already.
    QString box = text(editor_text::kNoParamsBox);
    if (failure.kind != Kind::NoParameters)
        box += QLatin1Char('\n') + failure_text(failure, language);
    show_error_message(box);
}

void Ui_login_ddrparam::clicked_button_db_gen() {
    if (res_dict.isEmpty()) {
        show_status(text(editor_text::kNothingToGenerate));
        return;
    }
    QList<Waiver> waived;
    if (!update_ddr_params_by_tableWidget(false) || !guarded_write_->confirm_invalid_values(waived))
        return;
    const bool overwrite = radioButton->isChecked();
    WriteRequest request{ImageKind::DdrBin,
                         overwrite ? WriteTarget::in_place() : WriteTarget::beside_input(),
                         QString()};
    // Launched, the DDR bin of a loader goes beside the loader rather than into the hidden
    // working folder that holds its component.
    if (edit_.image().is_loader()) {
        const QString beside = caller_dir::ddr_bin_beside_loader(edit_.image().path, overwrite);
        if (!beside.isEmpty())
            request.target = WriteTarget::to(beside);
    }
    const std::optional<Written> written = guarded_write_->write_opened(
        request, waived, editor_text::kGenerateFailedStatus, editor_text::kGenerateFailedBox);
    if (!written)
        return;
    remember_written_values();
    guarded_write_->report_generated(editor_text::kGeneratedStatus, editor_text::kGeneratedBox,
                                     *written);
}
