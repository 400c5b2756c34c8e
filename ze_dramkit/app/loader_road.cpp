#include "loader_road.h"

#include "busy_cursor.h"
#include "caller_dir.h"
#include "editor_notifier.h"
#include "editor_texts.h"
#include "failure_text.h"
#include "guarded_write.h"
#include "opened_file.h"
#include "params/chip_table.h"
#include "refusals.h"
#include "type_buttons.h"

namespace {

const QString kRevealPackArgsWord = QStringLiteral("wyst_nolep");

// Failures that concern the path or the folder rather than the loader's content.
bool is_refusal(const Failure& failure) {
    return failure.kind == Failure::Kind::NotRegularFile ||
           failure.kind == Failure::Kind::LoaderInWorkDir ||
           failure.kind == Failure::Kind::WorkDirUnusable;
}

} // namespace

LoaderRoad::LoaderRoad(EditorFields& fields, Ui_ddrparam& form, OpenedFile& opened,
                       const ImageEdit& edit, GuardedWrite& write, EditorNotifier& notifier)
    : fields_(fields)
    , form_(form)
    , table_(*form.tableWidget)
    , opened_(opened)
    , edit_(edit)
    , write_(write)
    , notifier_(notifier) {}

void LoaderRoad::reveal_loader_controls() {
    const std::optional<QString> extra = chip_table::loader_pack_extra(fields_.chip_name);
    if (!extra) {
        notifier_.show_warning_message(
            notifier_.text(editor_text::kLoaderUnsupported).arg(fields_.chip_name));
        return;
    }
    fields_.loader_pack_extra = *extra;
    for (QWidget* widget : {static_cast<QWidget*>(form_.pushButton_ld_gen),
                            static_cast<QWidget*>(form_.pushButton_ld_con),
                            static_cast<QWidget*>(form_.pushButton_ld_sel),
                            static_cast<QWidget*>(form_.lineEdit_loader),
                            static_cast<QWidget*>(form_.lineEdit_pack_args)})
        widget->setVisible(true);
    // From here on the DDR-bin road is closed for this window, and drops open loaders.
    for (QPushButton* button :
         {form_.pushButton_db_sel, form_.pushButton_db_con, form_.pushButton_ld_gen})
        button->setEnabled(false);
}

void LoaderRoad::hand_over_loader(OpenResult& opened) {
    fields_.loader_pack_extra =
        chip_table::loader_pack_extra(fields_.chip_name).value_or(QString());
    form_.pushButton_ld_gen->setVisible(true);
    form_.lineEdit_pack_args->setVisible(true);
    form_.lineEdit_loader->setText(fields_.ddr_bin_file_path);
    fields_.loader_file_path = fields_.ddr_bin_file_path;
    take_loader(opened);
}

void LoaderRoad::clicked_button_ld_sel() {
    if (!opened_.discard_opened_set())
        return;
    form_.lineEdit_loader->setText(notifier_.choose_file());
    clicked_button_ld_con();
}

void LoaderRoad::clicked_button_ld_con() {
    if (!opened_.discard_opened_set())
        return;
    fields_.loader_file_path = form_.lineEdit_loader->text();
    if (fields_.loader_file_path == kRevealPackArgsWord) {
        form_.lineEdit_pack_args->setVisible(true);
        return;
    }
    fields_.loader_file_path = caller_dir::resolve(fields_.loader_file_path);
    OpenResult opened = [this] {
        BusyCursor busy;
        return open_image(fields_.loader_file_path, fields_.chip_name, OpenAs::Loader);
    }();
    if (opened.step == OpenStep::Refused && !opened.image.ok() &&
        opened.image.failure().kind == Failure::Kind::NotFound) {
        notifier_.show_status(notifier_.text(editor_text::kLoaderMissing));
        return;
    }
    take_loader(opened);
}

void LoaderRoad::take_loader(OpenResult& opened) {
    if (!opened.image.ok() && opened.step != OpenStep::Dump) {
        const Failure& failure = opened.image.failure();
        fields_.loader_params_dict.reset();
        if (opened.step == OpenStep::Refused || is_refusal(failure)) {
            show_refusal(failure, notifier_);
            return;
        }
        if (failure.kind == Failure::Kind::ToolUnrunnable) {
            report_unrunnable_tool(failure, notifier_);
            return;
        }
        // As for a failed dump: the status as it always was, the reason on the box's second line.
        notifier_.show_status(notifier_.text(editor_text::kUnpackFailedStatus));
        notifier_.show_error_message(notifier_.text(editor_text::kUnpackFailedBox) +
                                     QLatin1Char('\n') + failure_text(failure, fields_.language));
        return;
    }
    // One chip check box for the open, whether the 471 component's path or the header's chip
    // code does not bear the chip out.
    bool header_names_another_chip = false;
    if (opened.image.ok()) {
        for (const EditProblem& problem :
             ImageEdit::chip_problems(opened.image.value(), fields_.chip_name))
            header_names_another_chip |= problem.kind == EditProblem::Kind::HeaderChip;
    }
    if (opened.check_code != 0 || header_names_another_chip)
        notifier_.show_warning_message(
            notifier_.text(editor_text::kLoaderChipCheck).arg(fields_.chip_name));
    if (!opened.image.ok()) {
        // A loader whose DDR bin gives nothing to edit is not an opened loader.
        report_no_parameters(opened.image.failure(), notifier_);
        return;
    }
    opened_.take_opened(std::move(opened.image.value()));
    if (!table_.show_rows(chip_table::description_table(fields_.chip_name),
                          QStringLiteral("COMMON"))) {
        // As on the DDR-bin road: the rows left in the table belong to another file.
        opened_.end_edit();
        return;
    }
    table_.scrollToTop();
    enable_type_buttons(form_, table_.read_back_values());
    notifier_.show_status(notifier_.text(editor_text::kLoaderOpened));

    const QString pack_params = pack_options_for(edit_.image(), fields_.chip_name);
    fields_.loader_params_dict->insert(loader_key::kPackParams, pack_params);
    form_.lineEdit_pack_args->setText(pack_params);
    notifier_.show_warning_message(notifier_.text(editor_text::kPackingDifferences));
}

void LoaderRoad::clicked_button_ld_gen() {
    if (table_.read_back_values().isEmpty()) {
        notifier_.show_status(notifier_.text(editor_text::kLoaderNothingToGenerate));
        return;
    }
    QList<Waiver> waived;
    if (!table_.read_back(false) || !write_.confirm_invalid_values(waived))
        return;
    // Only a loader that was unpacked in this window can be packed again.
    if (!edit_.image().is_loader()) {
        notifier_.show_status(notifier_.text(editor_text::kNoLoader));
        return;
    }
    WriteRequest request{ImageKind::Loader,
                         form_.radioButton->isChecked() ? WriteTarget::in_place()
                                                        : WriteTarget::beside_input(),
                         form_.lineEdit_pack_args->text()};
    const std::optional<Written> packed = write_.write_opened(
        request, waived, editor_text::kLoaderFailedStatus, editor_text::kLoaderFailedBox);
    if (!packed)
        return;
    fields_.loader_params_dict->insert(loader_key::k471, edit_.image().ddr_bin);
    fields_.loader_params_dict->insert(loader_key::kPackParams, request.pack_options);
    opened_.remember_written_values();
    write_.report_generated(editor_text::kLoaderGeneratedStatus, editor_text::kLoaderGeneratedBox,
                            *packed);
}
