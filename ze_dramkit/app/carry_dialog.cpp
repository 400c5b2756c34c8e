/*
 * Builds the dialog that collects two file paths and keeps OK in step with its fields. The
 * constructor makes both rows through add_path_row, which routes typing, the file chooser and
 * drops into one line edit per row. Any change of text there runs update_ok. The accessors read
 * the fields afresh, so the caller asks for them after exec returns and before the dialog goes.
 */
#include "carry_dialog.h"

#include "caller_dir.h"
#include "drop_path.h"
#include "editor_texts.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

CarryDialog::CarryDialog(const QString& language, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(pick_text(language, editor_text::kCarryTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Puts each label on a line above its field, so the long labels take no width from the paths.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    layout->addLayout(form);
    old_release_ = add_path_row(*form, pick_text(language, editor_text::kCarryOldLabel),
                                QStringLiteral("old_release"));
    board_image_ = add_path_row(*form, pick_text(language, editor_text::kCarryBoardLabel),
                                QStringLiteral("board_image"));
    // Runs before the button box exists, so only the two "..." buttons are found; placed later it
    // would give OK and Cancel this tooltip too.
    for (QPushButton* choose : findChildren<QPushButton*>())
        choose->setToolTip(pick_text(language, editor_text::kTipDbSel));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(pick_text(language, editor_text::kOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(pick_text(language, editor_text::kCancel));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // No textChanged has fired yet, so the disabled state for two empty fields is set here.
    // update_ok dereferences ok_, which must be assigned before a field's text changes.
    update_ok();
    resize(560, sizeHint().height());
}

QLineEdit* CarryDialog::add_path_row(QFormLayout& form, const QString& label,
                                     const QString& object_name) {
    auto* field = new QLineEdit;
    field->setObjectName(object_name);
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &CarryDialog::update_ok);
    auto* choose = new QPushButton(QStringLiteral("..."));
    // Push buttons in a dialog are auto-default; without this, Enter in a field could open the
    // file chooser instead of accepting.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this, field] {
        const QString chosen =
            QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), caller_dir::path(),
                                         QStringLiteral("binary file(*.bin);;All Files(*)"));
        // A cancelled chooser returns an empty string, and the typed path then stays.
        if (!chosen.isEmpty())
            field->setText(chosen);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(choose);
    form.addRow(label, row);
    return field;
}

void CarryDialog::update_ok() {
    ok_->setEnabled(!old_release_->text().isEmpty() && !board_image_->text().isEmpty());
}

bool CarryDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return QDialog::eventFilter(watched, event);
    // A dropped file names its path in the field, instead of pasting its URL into it.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (const QMimeData* data = drop->mimeData())
            field->setText(dropped_path(*data));
        drop->acceptProposedAction();
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

QString CarryDialog::old_release() const {
    return caller_dir::resolve(old_release_->text());
}

QString CarryDialog::board_image() const {
    return caller_dir::resolve(board_image_->text());
}
