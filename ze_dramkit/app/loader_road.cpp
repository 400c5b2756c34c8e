#include "busy_cursor.h"
#include "caller_dir.h"
#include "editor_texts.h"
#include "failure_text.h"
#include "guarded_write.h"
#include "login_ddrparam.h"
#include "params/chip_table.h"

namespace {

const QString kRevealPackArgsWord = QStringLiteral("wyst_nolep");

// Failures that concern the path or the folder rather than the loader's content.
bool is_refusal(const Failure& failure) {
    return failure.kind == Failure::Kind::NotRegularFile ||
           failure.kind == Failure::Kind::LoaderInWorkDir ||
           failure.kind == Failure::Kind::WorkDirUnusable;
}

} // namespace

void Ui_login_ddrparam::reveal_loader_controls() {
    const std::optional<QString> extra = chip_table::loader_pack_extra(chip_name);
    if (!extra) {
        show_warning_message(text(editor_text::kLoaderUnsupported).arg(chip_name));
        return;
    }
    loader_pack_extra = *extra;
    for (QWidget* widget :
         {static_cast<QWidget*>(pushButton_ld_gen), static_cast<QWidget*>(pushButton_ld_con),
          static_cast<QWidget*>(pushButton_ld_sel), static_cast<QWidget*>(lineEdit_loader),
          static_cast<QWidget*>(lineEdit_pack_args)})
        widget->setVisible(true);
    // From here on the DDR-bin road is closed for this window, and drops open loaders.
    for (QPushButton* button : {pushButton_db_sel, pushButton_db_con, pushButton_ld_gen})
        button->setEnabled(false);
}

void Ui_login_ddrparam::hand_over_loader(OpenResult& opened) {
    loader_pack_extra = chip_table::loader_pack_extra(chip_name).value_or(QString());
    pushButton_ld_gen->setVisible(true);
    lineEdit_pack_args->setVisible(true);
    lineEdit_loader->setText(ddr_bin_file_path);
    loader_file_path = ddr_bin_file_path;
    take_loader(opened);
}

void Ui_login_ddrparam::clicked_button_ld_sel() {
    if (!discard_opened_set())
        return;
    lineEdit_loader->setText(choose_file());
    clicked_button_ld_con();
}

void Ui_login_ddrparam::clicked_button_ld_con() {
    if (!discard_opened_set())
        return;
    loader_file_path = lineEdit_loader->text();
    if (loader_file_path == kRevealPackArgsWord) {
        lineEdit_pack_args->setVisible(true);
        return;
    }
    loader_file_path = caller_dir::resolve(loader_file_path);
    OpenResult opened = [this] {
        BusyCursor busy;
        return open_image(loader_file_path, chip_name, OpenAs::Loader);
    }();
    if (opened.step == OpenStep::Refused && !opened.image.ok() &&
        opened.image.failure().kind == Failure::Kind::NotFound) {
        show_status(text(editor_text::kLoaderMissing));
        return;
    }
    take_loader(opened);
}

void Ui_login_ddrparam::take_loader(OpenResult& opened) {
    if (!opened.image.ok() && opened.step != OpenStep::Dump) {
        const Failure& failure = opened.image.failure();
        loader_params_dict.reset();
        if (opened.step == OpenStep::Refused || is_refusal(failure)) {
            show_refusal(failure);
            return;
        }
        // As for a failed dump: the status as it always was, the reason on the box's second line.
        show_status(text(editor_text::kUnpackFailedStatus));
        show_error_message(text(editor_text::kUnpackFailedBox) + QLatin1Char('\n') +
                           failure_text(failure, language));
        return;
    }
    // One chip check box for the open, whether the 471 component's path or the header's chip
    // code does not bear the chip out.
    bool header_names_another_chip = false;
    if (opened.image.ok()) {
        for (const EditProblem& problem : ImageEdit::chip_problems(opened.image.value(), chip_name))
            header_names_another_chip |= problem.kind == EditProblem::Kind::HeaderChip;
    }
    if (opened.check_code != 0 || header_names_another_chip)
        show_warning_message(text(editor_text::kLoaderChipCheck).arg(chip_name));
    if (!opened.image.ok()) {
        // A loader whose DDR bin gives nothing to edit is not an opened loader.
        report_no_parameters(opened.image.failure());
        return;
    }
    take_opened(std::move(opened.image.value()));
    if (!show_ddr_params_tableWidget(chip_table::description_table(chip_name),
                                     QStringLiteral("COMMON"))) {
        // As on the DDR-bin road: the rows left in the table belong to another file.
        end_edit();
        return;
    }
    tableWidget->scrollToTop();
    enable_pushbutton_dram_type(res_dict);
    show_status(text(editor_text::kLoaderOpened));

    const QString pack_params = pack_options_for(edit_.image(), chip_name);
    loader_params_dict->insert(loader_key::kPackParams, pack_params);
    lineEdit_pack_args->setText(pack_params);
    show_warning_message(text(editor_text::kPackingDifferences));
}

void Ui_login_ddrparam::take_opened(OpenedImage image) {
    start_edit(std::move(image));
    const OpenedImage& opened = edit_.image();
    ddr_bin_file_path = opened.ddr_bin;
    if (opened.record) {
        loader_params_dict = *opened.record;
        loader_file_path = opened.path;
    }
    remember_opened_file();
}

void Ui_login_ddrparam::clicked_button_ld_gen() {
    if (res_dict.isEmpty()) {
        show_status(text(editor_text::kLoaderNothingToGenerate));
        return;
    }
    QList<Waiver> waived;
    if (!update_ddr_params_by_tableWidget(false) || !guarded_write_->confirm_invalid_values(waived))
        return;
    // Only a loader that was unpacked in this window can be packed again.
    if (!edit_.image().is_loader()) {
        show_status(text(editor_text::kNoLoader));
        return;
    }
    WriteRequest request{ImageKind::Loader,
                         radioButton->isChecked() ? WriteTarget::in_place()
                                                  : WriteTarget::beside_input(),
                         lineEdit_pack_args->text()};
    const std::optional<Written> packed = guarded_write_->write_opened(
        request, waived, editor_text::kLoaderFailedStatus, editor_text::kLoaderFailedBox);
    if (!packed)
        return;
    loader_params_dict->insert(loader_key::k471, edit_.image().ddr_bin);
    loader_params_dict->insert(loader_key::kPackParams, request.pack_options);
    remember_written_values();
    guarded_write_->report_generated(editor_text::kLoaderGeneratedStatus,
                                     editor_text::kLoaderGeneratedBox, *packed);
}
