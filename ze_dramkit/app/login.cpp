#include "login.h"

#include "app_globals.h"
#include "editor_texts.h"
#include "login_ddrparam.h"
#include "login_texts.h"
#include "params/chip_table.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>

namespace {

const QString kComboStyle = QStringLiteral("QComboBox{margin:3px};");

void show_logo(QLabel* label) {
    label->setPixmap(QPixmap(zenkora_logo_file_g));
    label->setScaledContents(true);
}

} // namespace

login::login() {
    setupUi(this);
    setWindowTitle(window_title_g);
    setWindowIcon(QIcon(logo_file_g));
    // Enter presses a focused button as Space does, as in the editor window.
    for (QPushButton* button : centralWidget()->findChildren<QPushButton*>())
        button->setAutoDefault(true);
}

// Defined here because the header only declares the editor class, and unique_ptr needs the full
// type to delete it.
login::~login() = default;

void login::language_change() {
    const QString language = comboBox_2->currentText();
    label->setText(pick_text(language, login_text::kPrompt));
    pushButton->setText(pick_text(language, login_text::kSubmit));
}

void login::login_enter() {
    hide();
    // Replaces any editor of an earlier submit, which is destroyed with its buttons and their
    // connections; the raw pointer captured below therefore cannot outlive its editor through the
    // button.
    ddrparam = std::make_unique<Ui_login_ddrparam>();
    Ui_login_ddrparam* editor = ddrparam.get();
    editor->show();
    show_logo(editor->label_ze_logo);
    // The editor may keep itself open (edits not yet written); then this window stays hidden.
    connect(editor->pushButton_return, &QPushButton::clicked, this, [this, editor] {
        // close() returns false when the editor refuses to close.
        if (editor->close())
            show();
    });

    editor->chip_name = comboBox->currentText();
    editor->label_chip_name->setText(QStringLiteral("CHIP:") + editor->chip_name);
    editor->language = comboBox_2->currentText();
    // The constructor already set tooltips, but with the placeholder language; they must be set
    // again now that the language is known.
    editor->update_button_tooltips();
    // The form's own texts are Chinese, so only English needs the replacements below.
    if (!is_english(editor->language))
        return;
    editor->lineEdit_ddrbin->setPlaceholderText(login_text::kEditorDdrbinPlaceholder);
    editor->pushButton_db_con->setText(login_text::kEditorSubmit);
    editor->pushButton_db_gen->setText(login_text::kEditorCreateDdrbin);
    editor->pushButton_ld_gen->setText(login_text::kEditorCreateLoader);
    editor->pushButton_return->setText(login_text::kEditorReturn);
    editor->radioButton->setText(login_text::kEditorOverwrite);
    editor->statusBar()->showMessage(QString::fromUtf8(editor_text::kReady.en));
}

// The start-up steps after the window exists: logo, selectors, their wiring.
void prepare_start_window(login& window) {
    show_logo(window.label_ze_logo);
    window.comboBox->addItems(chip_table::chip_names());
    window.comboBox->setFont(QFont(QStringLiteral("Times"), 12, QFont::Black));
    window.comboBox->setStyleSheet(kComboStyle);
    window.comboBox_2->addItem(QStringLiteral("中文"));
    window.comboBox_2->addItem(QStringLiteral("English"));
    window.comboBox_2->setStyleSheet(kComboStyle);
    // Connected after the entries exist, so the Chinese texts of the form stay at start.
    QObject::connect(window.comboBox_2, &QComboBox::currentIndexChanged, &window,
                     &login::language_change);
    // The editor is created on this click, so it reads whatever the selectors show at that moment.
    QObject::connect(window.pushButton, &QPushButton::clicked, &window, &login::login_enter);
}
