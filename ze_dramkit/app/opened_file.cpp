#include "opened_file.h"

#include "carry_over.h"
#include "editor_notifier.h"
#include "editor_texts.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

bool same_values(const DdrParamSet& a, const DdrParamSet& b) {
    if (a.size() != b.size())
        return false;
    for (const DdrParamSet::Entry& entry : a.entries()) {
        if (!b.contains(entry.first) || b.value(entry.first) != entry.second)
            return false;
    }
    return true;
}

} // namespace

OpenedFile::OpenedFile(ImageEdit& edit, EditorFields& fields, Ui_ddrparam& form,
                       ParameterTable& table, CarryOver& carry, EditorNotifier& notifier,
                       QWidget& parent)
    : edit_(edit)
    , fields_(fields)
    , form_(form)
    , table_(table)
    , carry_(carry)
    , notifier_(notifier)
    , parent_(parent) {}

bool OpenedFile::has_unwritten_edits() const {
    // With no set there is nothing that could be written, whatever the table still shows.
    return !table_.read_back_values().isEmpty() && !same_values(edit_.values(), written_values_);
}

void OpenedFile::remember_opened_file() {
    carry_.forget();
    opened_field_texts_ = {form_.lineEdit_ddrbin->text(), form_.lineEdit_loader->text()};
    written_values_ = table_.read_back_values();
}

void OpenedFile::start_edit(OpenedImage image) {
    // Without the chip's tables the table cannot show the file either; the edit then knows
    // no rule, and the confirm lets the file go.
    Outcome<ValueRules> rules = ValueRules::for_chip(fields_.chip_name);
    edit_ =
        ImageEdit(std::move(image), fields_.chip_name, rules.ok() ? rules.value() : ValueRules());
    table_.edit_replaced();
}

void OpenedFile::end_edit() {
    edit_ = ImageEdit();
    table_.edit_replaced();
}

void OpenedFile::remember_written_values() {
    written_values_ = edit_.values();
}

bool OpenedFile::confirm_discard() {
    if (!has_unwritten_edits())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    notifier_.text(editor_text::kUnwrittenEdits),
                    QMessageBox::Discard | QMessageBox::Cancel, &parent_);
    box.button(QMessageBox::Discard)->setText(notifier_.text(editor_text::kDiscard));
    box.button(QMessageBox::Cancel)->setText(notifier_.text(editor_text::kCancel));
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Discard);
}

bool OpenedFile::discard_opened_set() {
    if (!confirm_discard()) {
        // The path given for the file not opened goes: the fields name the file the table
        // and the next write belong to.
        form_.lineEdit_ddrbin->setText(opened_field_texts_.first);
        form_.lineEdit_loader->setText(opened_field_texts_.second);
        return false;
    }
    end_edit();
    return true;
}

void OpenedFile::take_opened(OpenedImage image) {
    start_edit(std::move(image));
    const OpenedImage& opened = edit_.image();
    fields_.ddr_bin_file_path = opened.ddr_bin;
    if (opened.record) {
        fields_.loader_params_dict = *opened.record;
        fields_.loader_file_path = opened.path;
    }
    remember_opened_file();
}
