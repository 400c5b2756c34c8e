/*
 * Takes a DDR bin from the path field into the table, and from the table into a new file. The
 * confirm handler is the centre: it settles the path, opens the image and then refuses it, passes
 * a loader on to the loader road or shows the parameters; choosing a file ends in the same
 * handler. Generation reads the table back, has invalid values confirmed, picks a target and
 * leaves the writing to GuardedWrite. The opened image is shared through OpenedFile, which must
 * take it before a generation can work on it.
 */
#include "ddrbin_road.h"

#include "busy_cursor.h"
#include "caller_dir.h"
#include "editor_notifier.h"
#include "editor_texts.h"
#include "guarded_write.h"
#include "loader_road.h"
#include "opened_file.h"
#include "params/chip_table.h"
#include "refusals.h"
#include "type_buttons.h"

namespace {

// Words that, typed in place of a path, show further controls and open nothing.
const QString kRevealLoaderWord = QStringLiteral("quibex");
const QString kRevealAllWord = QStringLiteral("bez_mugol");

} // namespace

DdrBinRoad::DdrBinRoad(EditorFields& fields, Ui_ddrparam& form, OpenedFile& opened,
                       const ImageEdit& edit, GuardedWrite& write, LoaderRoad& loader,
                       EditorNotifier& notifier)
    : fields_(fields)
    , form_(form)
    , table_(*form.tableWidget)
    , opened_(opened)
    , edit_(edit)
    , write_(write)
    , loader_(loader)
    , notifier_(notifier) {}

// Asks about the opened set before the file chooser appears, so nobody picks a file only to have
// the step called off.
void DdrBinRoad::clicked_button_db_sel() {
    if (!opened_.discard_opened_set())
        return;
    form_.lineEdit_ddrbin->setText(notifier_.choose_file());
    clicked_button_db_con();
}

void DdrBinRoad::clicked_button_db_con() {
    if (!opened_.discard_opened_set())
        return;
    fields_.ddr_bin_file_path = form_.lineEdit_ddrbin->text();
    // Both words are compared with the raw text, before resolve could turn them into absolute
    // paths that no longer match.
    if (fields_.ddr_bin_file_path == kRevealLoaderWord) {
        loader_.reveal_loader_controls();
        return;
    }
    if (fields_.ddr_bin_file_path == kRevealAllWord) {
        form_.pushButton_all->setVisible(true);
        return;
    }
    fields_.ddr_bin_file_path = caller_dir::resolve(fields_.ddr_bin_file_path);
    // The lambda limits the wait cursor to the opening itself; it is restored before a message is
    // shown.
    OpenResult opened = [this] {
        BusyCursor busy;
        return open_image(fields_.ddr_bin_file_path, fields_.chip_name);
    }();
    // Only a refusal that left no image ends here, and a missing file gets just a status line. A
    // failed image at another step goes on, so that a loader can still be handed over and a chip
    // warning still be given.
    if (opened.step == OpenStep::Refused && !opened.image.ok()) {
        if (opened.image.failure().kind == Failure::Kind::NotFound)
            notifier_.show_status(notifier_.text(editor_text::kFileMissing));
        else
            show_refusal(opened.image.failure(), notifier_);
        return;
    }
    if (opened.kind == ImageKind::Loader) {
        loader_.hand_over_loader(opened);
        return;
    }
    // Reached only when the image is not a loader, so the handover above leaves these two controls
    // alone.
    form_.pushButton_ld_gen->hide();
    form_.lineEdit_pack_args->hide();

    // A nonzero check code warns but does not stop the opening.
    if (opened.check_code != 0)
        notifier_.show_warning_message(
            notifier_.text(editor_text::kChipCheck).arg(fields_.chip_name));
    if (!opened.image.ok()) {
        report_no_parameters(opened.image.failure(), notifier_);
        return;
    }
    // The image is moved out here, so opened.image must not be read after this line.
    opened_.take_opened(std::move(opened.image.value()));
    notifier_.show_status(notifier_.text(editor_text::kParamsObtained));
    if (!table_.show_rows(chip_table::description_table(fields_.chip_name),
                          QStringLiteral("COMMON"))) {
        // The table still holds the earlier file's rows; a generate would write them into
        // this file. Without a table for its parameters the file counts as not opened.
        opened_.end_edit();
        return;
    }
    // A file opened again starts at its first row, not where the last one was scrolled to.
    table_.scrollToTop();
    // Has to follow show_rows, because the buttons are set from the values read back out of the
    // filled table.
    enable_type_buttons(form_, table_.read_back_values());
}

void DdrBinRoad::clicked_button_db_gen() {
    if (table_.read_back_values().isEmpty()) {
        notifier_.show_status(notifier_.text(editor_text::kNothingToGenerate));
        return;
    }
    QList<Waiver> waived;
    // The order matters: values are confirmed only after the table has been read back, and the
    // waivers gathered there go along with the write.
    if (!table_.read_back(false) || !write_.confirm_invalid_values(waived))
        return;
    const bool overwrite = form_.radioButton->isChecked();
    WriteRequest request{ImageKind::DdrBin,
                         overwrite ? WriteTarget::in_place() : WriteTarget::beside_input(),
                         QString()};
    // Launched, the DDR bin of a loader goes beside the loader rather than into the hidden
    // working folder that holds its component.
    if (edit_.image().is_loader()) {
        // For a launched window, /a/ldr.bin gives /a/ldr_ddr_new.bin. Without the launcher the
        // path is empty and the target chosen above stands.
        const QString beside = caller_dir::ddr_bin_beside_loader(edit_.image().path, overwrite);
        if (!beside.isEmpty())
            request.target = WriteTarget::to(beside);
    }
    const std::optional<Written> written = write_.write_opened(
        request, waived, editor_text::kGenerateFailedStatus, editor_text::kGenerateFailedBox);
    if (!written)
        return;
    // Comes after the check for a failed write, so values that did not reach a file are not
    // remembered as written.
    opened_.remember_written_values();
    write_.report_generated(editor_text::kGeneratedStatus, editor_text::kGeneratedBox, *written);
}
