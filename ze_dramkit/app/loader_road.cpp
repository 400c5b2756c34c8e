#include "app/busy_cursor.h"
#include "app/caller_dir.h"
#include "app/editor_texts.h"
#include "app/failure_text.h"
#include "app/login_ddrparam.h"
#include "image/safe_file.h"
#include "image/unpack_listing.h"
#include "params/chip_table.h"

#include <QFileInfo>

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

void Ui_login_ddrparam::hand_over_loader() {
    loader_pack_extra = chip_table::loader_pack_extra(chip_name).value_or(QString());
    pushButton_ld_gen->setVisible(true);
    lineEdit_pack_args->setVisible(true);
    lineEdit_loader->setText(ddr_bin_file_path);
    clicked_button_ld_con();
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
    if (!QFileInfo::exists(loader_file_path)) {
        show_status(text(editor_text::kLoaderMissing));
        return;
    }
    Outcome<LoaderRecord> unpacked = [this] {
        BusyCursor busy;
        return modify_ddr_bin::loader_unpack(loader_file_path, chip_name);
    }();
    if (!unpacked.ok()) {
        loader_params_dict.reset();
        if (is_refusal(unpacked.failure())) {
            show_refusal(unpacked.failure());
            return;
        }
        // As for a failed dump: the status as it always was, the reason on the box's second line.
        show_status(text(editor_text::kUnpackFailedStatus));
        show_error_message(text(editor_text::kUnpackFailedBox) + QLatin1Char('\n') +
                           failure_text(unpacked.failure(), language));
        return;
    }
    loader_params_dict = std::move(unpacked.value());
    loader_file_path = loader_params_dict->value(loader_key::kFilePath);
    ddr_bin_file_path = loader_params_dict->value(loader_key::k471);

    const DdrDump dump = [this] {
        BusyCursor busy;
        return modify_ddr_bin::get_ddr_params(ddr_bin_file_path, chip_name);
    }();
    res_dict = dump.params;
    if (dump.check_code != 0)
        show_warning_message(text(editor_text::kLoaderChipCheck).arg(chip_name));
    if (res_dict.isEmpty()) {
        // A loader whose DDR bin gives nothing to edit is not an opened loader.
        report_no_parameters(dump);
        return;
    }
    remember_opened_file();
    if (!show_ddr_params_tableWidget(chip_table::description_table(chip_name),
                                     QStringLiteral("COMMON"))) {
        // As on the DDR-bin road: the rows left in the table belong to another file.
        res_dict.clear();
        return;
    }
    enable_pushbutton_dram_type(res_dict);
    show_status(text(editor_text::kLoaderOpened));

    const QString pack_params =
        loader_params_dict->value(loader_key::kPackParams) + QLatin1Char(' ') + loader_pack_extra;
    loader_params_dict->insert(loader_key::kPackParams, pack_params);
    lineEdit_pack_args->setText(pack_params);
    show_warning_message(text(editor_text::kPackingDifferences));
}

void Ui_login_ddrparam::clicked_button_ld_gen() {
    if (res_dict.isEmpty()) {
        show_status(text(editor_text::kLoaderNothingToGenerate));
        return;
    }
    if (!update_ddr_params_by_tableWidget(false) || !confirm_invalid_values())
        return;
    LoaderRecord& record = loader_params_dict ? *loader_params_dict : loader_params_dict.emplace();
    // The components are written in place: one swapped for a link since the unpack would
    // carry the write outside output/.
    if (const std::optional<Failure> stray = check_unpacked_components(record)) {
        report_loader_failure(*stray);
        return;
    }
    // A loader the user cannot write is refused before any tool has run.
    if (radioButton->isChecked() && record.contains(loader_key::kFilePath)) {
        if (const std::optional<Failure> refused =
                safe_file::refuse_unwritable(record.value(loader_key::kFilePath))) {
            report_loader_failure(*refused);
            return;
        }
    }
    // The 471 component is always written in place; the overwrite choice is for the loader.
    const Outcome<QString> component = [this] {
        BusyCursor busy;
        return modify_ddr_bin::update_ddr_bin(res_dict, ddr_bin_file_path, false);
    }();
    if (!component.ok()) {
        report_loader_failure(component.failure());
        return;
    }
    record.insert(loader_key::k471, component.value());
    record.insert(loader_key::kPackParams, lineEdit_pack_args->text());
    if (!record.contains(loader_key::kFilePath)) {
        show_status(text(editor_text::kNoLoader));
        return;
    }
    const Outcome<QString> packed = [this, &record] {
        BusyCursor busy;
        return modify_ddr_bin::loader_pack(record, !radioButton->isChecked());
    }();
    if (!packed.ok()) {
        report_loader_failure(packed.failure());
        return;
    }
    remember_written_values();
    report_generated(editor_text::kLoaderGeneratedStatus, editor_text::kLoaderGeneratedBox,
                     packed.value());
}

void Ui_login_ddrparam::report_loader_failure(const Failure& failure) {
    const QString reason = failure_text(failure, language);
    show_status(text(editor_text::kLoaderFailedStatus).arg(reason));
    show_error_message(text(editor_text::kLoaderFailedBox).arg(reason));
}
