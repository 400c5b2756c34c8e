#pragma once

#include "editor_fields.h"
#include "image/image_edit.h"
#include "ui_ui_login_ddrparam.h"

#include <QString>
#include <utility>

class CarryOver;
class EditorNotifier;
class QWidget;

// The window's hold on the file open: the edit started for it, what was last written of it,
// and the question before its edits not yet written are let go.
class OpenedFile {
public:
    OpenedFile(ImageEdit& edit, EditorFields& fields, Ui_ddrparam& form, ParameterTable& table,
               CarryOver& carry, EditorNotifier& notifier, QWidget& parent);

    // The state fields and marks of a file just opened.
    void take_opened(OpenedImage image);
    void end_edit();
    // Run after each file written from the edit.
    void remember_written_values();
    bool has_unwritten_edits() const;
    // Edits not yet written are let go only when the user agrees.
    bool confirm_discard();
    // Before the opened set is replaced or emptied: asks about unwritten edits, then lets the
    // set and its undo history go. False when the user keeps them.
    bool discard_opened_set();

private:
    // The edit of a file just opened, under the chip's value rules.
    void start_edit(OpenedImage image);
    void remember_opened_file();

    ImageEdit& edit_;
    EditorFields& fields_;
    Ui_ddrparam& form_;
    ParameterTable& table_;
    CarryOver& carry_;
    EditorNotifier& notifier_;
    QWidget& parent_;
    // The set as it was last written; the discard question compares against it.
    DdrParamSet written_values_;
    // The DDR-bin and loader fields' texts when the set was opened.
    std::pair<QString, QString> opened_field_texts_;
};
