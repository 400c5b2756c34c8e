#include "login_ddrparam.h"

#include "app_globals.h"
#include "caller_dir.h"
#include "carry_over.h"
#include "core/console_trace.h"
#include "ddrbin_road.h"
#include "drop_path.h"
#include "editor_fit.h"
#include "editor_texts.h"
#include "empty_delegate.h"
#include "find_bar.h"
#include "guarded_write.h"
#include "image/work_dir.h"
#include "loader_road.h"
#include "opened_file.h"
#include "params/chip_table.h"
#include "params/description_view.h"
#include "type_buttons.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>

namespace {

constexpr int kName = ParameterTable::kName;

} // namespace

Ui_login_ddrparam::Ui_login_ddrparam()
    : res_dict(built_form().read_back_values()) {
    setWindowTitle(window_title_g);
    setWindowIcon(QIcon(work_dir::is_linux() ? logo_file_ubuntu_g : logo_file_windows_g));
    statusBar()->showMessage(QString::fromUtf8(editor_text::kReady.zh));

    chip_name = QStringLiteral("null");
    ddr_bin_file_path = QStringLiteral("null");
    loader_file_path = QStringLiteral("null");
    loader_pack_extra = QStringLiteral("null");
    language = QStringLiteral("null");
    loader_params_dict = LoaderRecord();

    connect(pushButton_db_sel, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_db_sel);
    connect(pushButton_db_con, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_db_con);
    connect(pushButton_db_gen, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_db_gen);
    connect(pushButton_ld_sel, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_ld_sel);
    connect(pushButton_ld_con, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_ld_con);
    connect(pushButton_ld_gen, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_ld_gen);
    connect(pushButton_common, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_common);
    connect(pushButton_lpddr5, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_lpddr5);
    connect(pushButton_lpddr4, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_lpddr4);
    connect(pushButton_lpddr4x, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_lpddr4x);
    connect(pushButton_lpddr3, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_lpddr3);
    connect(pushButton_lpddr2, &QPushButton::clicked, this,
            &Ui_login_ddrparam::clicked_button_lpddr2);
    connect(pushButton_ddr4, &QPushButton::clicked, this, &Ui_login_ddrparam::clicked_button_ddr4);
    connect(pushButton_ddr3, &QPushButton::clicked, this, &Ui_login_ddrparam::clicked_button_ddr3);
    connect(pushButton_ddr2, &QPushButton::clicked, this, &Ui_login_ddrparam::clicked_button_ddr2);
    connect(pushButton_all, &QPushButton::clicked, this, &Ui_login_ddrparam::clicked_button_all);

    for (QWidget* widget :
         {static_cast<QWidget*>(pushButton_ld_sel), static_cast<QWidget*>(pushButton_ld_con),
          static_cast<QWidget*>(pushButton_ld_gen), static_cast<QWidget*>(lineEdit_loader),
          static_cast<QWidget*>(lineEdit_pack_args), static_cast<QWidget*>(pushButton_all)})
        widget->hide();
    for (QPushButton* button :
         {pushButton_db_gen, pushButton_all, pushButton_common, pushButton_lpddr5,
          pushButton_lpddr4, pushButton_lpddr4x, pushButton_lpddr3, pushButton_lpddr2,
          pushButton_ddr4, pushButton_ddr3, pushButton_ddr2})
        button->setEnabled(false);
    setAcceptDrops(true);

    empty_delegate_ = new EmptyDelegate(this);
    tableWidget->attach(edit_, *this, empty_delegate_);
    carry_over_ = new CarryOver(*tableWidget, edit_, *this);
    tableWidget->set_extras(carry_over_);
    guarded_write_ = std::make_unique<GuardedWrite>(edit_, *this, *this, [this] { reopen_file(); });
    opened_ =
        std::make_unique<OpenedFile>(edit_, *this, *this, *tableWidget, *carry_over_, *this, *this);
    loader_road_ =
        std::make_unique<LoaderRoad>(*this, *this, *opened_, edit_, *guarded_write_, *this);
    ddrbin_road_ = std::make_unique<DdrBinRoad>(*this, *this, *opened_, edit_, *guarded_write_,
                                                *loader_road_, *this);
    wire_undo();
    wire_find_bar();
    wire_path_fields();
    update_button_tooltips();
    fit_ = std::make_unique<EditorFit>(*this, *this, *find_bar_);
    // A keyboard user starts at the path, and Enter presses a focused button as Space does.
    for (QPushButton* button : centralWidget()->findChildren<QPushButton*>())
        button->setAutoDefault(true);
    lineEdit_ddrbin->setFocus(Qt::OtherFocusReason);
}

Ui_login_ddrparam::~Ui_login_ddrparam() = default;

ParameterTable& Ui_login_ddrparam::built_form() {
    setupUi(this);
    return *tableWidget;
}

QString Ui_login_ddrparam::window_chip() const {
    return chip_name;
}

QString Ui_login_ddrparam::window_language() const {
    return language;
}

QString Ui_login_ddrparam::text(const LangText& text) const {
    return pick_text(language, text);
}

// No timeout is given, so the message stays until another replaces it.
void Ui_login_ddrparam::show_status(const QString& message) {
    statusBar()->showMessage(message);
}

void Ui_login_ddrparam::paint_status() {
    statusBar()->repaint();
}

void Ui_login_ddrparam::show_warning_message(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Warning"), text, QMessageBox::Ok);
}

void Ui_login_ddrparam::show_information_message(const QString& text) {
    QMessageBox::information(this, QStringLiteral("Information"), text, QMessageBox::Ok);
}

void Ui_login_ddrparam::show_error_message(const QString& text) {
    QMessageBox::critical(this, QStringLiteral("Error"), text);
}

// Cancelling the dialog gives an empty string. The first filter shows .bin files, and the second
// allows others.
QString Ui_login_ddrparam::choose_file() {
    return QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), caller_dir::path(),
                                        QStringLiteral("binary file(*.bin);;All Files(*)"));
}

void Ui_login_ddrparam::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt would deliver no drop to the window. The content is not looked at
    // yet; dropEvent does that.
    event->acceptProposedAction();
}

void Ui_login_ddrparam::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data)
        return;
    trace_line(QStringLiteral("拖入文件路径："));
    trace_line(data->text());
    // The trace above prints the raw text, while the path to open is taken from the mime data by
    // dropped_path.
    open_dropped_path(dropped_path(*data));
}

void Ui_login_ddrparam::wire_path_fields() {
    // A file dropped onto a path field reaches the window and opens as any drop does,
    // instead of pasting its URL into the field.
    lineEdit_ddrbin->setAcceptDrops(false);
    lineEdit_loader->setAcceptDrops(false);
    const auto confirm_with = [this](QLineEdit* field, QPushButton* confirm) {
        // The button pointer is captured by value, as the parameter is gone by the time Enter is
        // pressed.
        connect(field, &QLineEdit::returnPressed, this, [confirm] {
            // A confirm button that is disabled or hidden keeps its road closed.
            if (confirm->isEnabled() && confirm->isVisible())
                confirm->click();
        });
    };
    confirm_with(lineEdit_ddrbin, pushButton_db_con);
    confirm_with(lineEdit_loader, pushButton_ld_con);
}

void Ui_login_ddrparam::open_dropped_path(const QString& path) {
    // The DDR-bin road stays open until the loader controls are revealed.
    if (pushButton_db_con->isEnabled()) {
        // The handler reads its path from the field, so the text must be set before the call. This
        // also shows the user what was dropped.
        lineEdit_ddrbin->setText(path);
        clicked_button_db_con();
    } else {
        // Reached once reveal_loader_controls has disabled the DDR-bin button; from then on a
        // dropped file is treated as a loader.
        lineEdit_loader->setText(path);
        clicked_button_ld_con();
    }
}

bool Ui_login_ddrparam::show_ddr_params_tableWidget(const QString& cfg_path,
                                                    const QString& dram_type) {
    return tableWidget->show_rows(cfg_path, dram_type);
}

bool Ui_login_ddrparam::update_ddr_params_by_tableWidget(bool remove_CellWidget) {
    return tableWidget->read_back(remove_CellWidget);
}

void Ui_login_ddrparam::enable_pushbutton_dram_type(const DdrParamSet& params) {
    enable_type_buttons(*this, params);
}

void Ui_login_ddrparam::clicked_button_dram_type(const QString& dram_type) {
    if (res_dict.isEmpty()) {
        show_status(text(editor_text::kTypeEmptySet));
        return;
    }
    if (!update_ddr_params_by_tableWidget(true))
        return;
    if (!show_ddr_params_tableWidget(chip_table::description_table(chip_name), dram_type))
        return;
    show_status(text(editor_text::kTypeShown).arg(dram_type));
}

void Ui_login_ddrparam::clicked_button_common() {
    clicked_button_dram_type(QStringLiteral("COMMON"));
}
void Ui_login_ddrparam::clicked_button_lpddr5() {
    clicked_button_dram_type(QStringLiteral("LPDDR5"));
}
void Ui_login_ddrparam::clicked_button_lpddr4() {
    clicked_button_dram_type(QStringLiteral("LPDDR4"));
}
void Ui_login_ddrparam::clicked_button_lpddr4x() {
    clicked_button_dram_type(QStringLiteral("LPDDR4X"));
}
void Ui_login_ddrparam::clicked_button_lpddr3() {
    clicked_button_dram_type(QStringLiteral("LPDDR3"));
}
void Ui_login_ddrparam::clicked_button_lpddr2() {
    clicked_button_dram_type(QStringLiteral("LPDDR2"));
}
void Ui_login_ddrparam::clicked_button_ddr4() {
    clicked_button_dram_type(QStringLiteral("DDR4"));
}
void Ui_login_ddrparam::clicked_button_ddr3() {
    clicked_button_dram_type(QStringLiteral("DDR3"));
}
void Ui_login_ddrparam::clicked_button_ddr2() {
    clicked_button_dram_type(QStringLiteral("DDR2"));
}
void Ui_login_ddrparam::clicked_button_all() {
    clicked_button_dram_type(QStringLiteral("DRAM_TYPE_ALL"));
}

void Ui_login_ddrparam::wire_find_bar() {
    // A child of the window beside the form's widgets, placed below the table when open.
    find_bar_ = new FindBar(this, tableWidget, kName);
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    connect(find, &QAction::triggered, this,
            [this] { find_bar_->open(text(editor_text::kFindPlaceholder)); });
    connect(find_bar_, &FindBar::unmatched, this, &Ui_login_ddrparam::find_in_other_types);
    connect(find_bar_, &FindBar::opened_or_closed, this, [this] { fit_->lay_out_form(); });
}

void Ui_login_ddrparam::find_in_other_types(const QString& wanted) {
    const QString cfg_path = chip_table::description_table(chip_name);
    const struct {
        QPushButton* button;
        const char* type;
    } types[] = {
        {pushButton_common, "COMMON"}, {pushButton_lpddr5, "LPDDR5"},
        {pushButton_lpddr4, "LPDDR4"}, {pushButton_lpddr4x, "LPDDR4X"},
        {pushButton_lpddr3, "LPDDR3"}, {pushButton_lpddr2, "LPDDR2"},
        {pushButton_ddr4, "DDR4"},     {pushButton_ddr3, "DDR3"},
        {pushButton_ddr2, "DDR2"},     {pushButton_all, "DRAM_TYPE_ALL"},
    };
    for (const auto& type : types) {
        if (res_dict.isEmpty() || !type.button->isEnabled() || type.button->isHidden())
            continue;
        const QString dram_type = QString::fromLatin1(type.type);
        const Outcome<DescriptionView> view = get_description_view(cfg_path, dram_type, language);
        if (!view.ok())
            continue;
        const bool holds =
            std::any_of(view.value().rows.cbegin(), view.value().rows.cend(),
                        [&wanted](const QStringList& row) {
                            return row.at(kName).contains(wanted, Qt::CaseInsensitive);
                        });
        if (!holds)
            continue;
        // Through the type switch, so the shown values are read back first; a refused
        // read-back keeps the type, and the status bar says why.
        clicked_button_dram_type(dram_type);
        if (find_bar_->find_from(0))
            return;
        tableWidget->clearSelection();
        return;
    }
    find_bar_->show_not_found(text(editor_text::kNotFound));
}

void Ui_login_ddrparam::wire_undo() {
    // The window's keys walk the edit's journal; the table shows what each step puts back.
    auto* undo = new QAction(this);
    undo->setShortcuts(QKeySequence::Undo);
    connect(undo, &QAction::triggered, tableWidget, &ParameterTable::undo);
    auto* redo = new QAction(this);
    connect(redo, &QAction::triggered, tableWidget, &ParameterTable::redo);
    const auto follow_journal = [this, undo, redo] {
        undo->setEnabled(edit_.can_undo());
        redo->setEnabled(edit_.can_redo());
    };
    connect(tableWidget, &ParameterTable::journal_changed, this, follow_journal);
    follow_journal();
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

void Ui_login_ddrparam::closeEvent(QCloseEvent* event) {
    // A write waiting for another writer is given up first; the close follows once it is.
    if (guarded_write_->cancel_wait_before_close()) {
        event->ignore();
        return;
    }
    if (opened_->confirm_discard())
        event->accept();
    else
        event->ignore();
}

void Ui_login_ddrparam::update_button_tooltips() {
    pushButton_db_sel->setToolTip(text(editor_text::kTipDbSel));
    pushButton_db_con->setToolTip(text(editor_text::kTipDbCon));
    pushButton_db_gen->setToolTip(text(editor_text::kTipDbGen));
    pushButton_ld_sel->setToolTip(text(editor_text::kTipLdSel));
    pushButton_ld_con->setToolTip(text(editor_text::kTipLdCon));
    pushButton_ld_gen->setToolTip(text(editor_text::kTipLdGen));
    pushButton_return->setToolTip(text(editor_text::kTipReturn));
    pushButton_all->setToolTip(text(editor_text::kTipAll));
    for (QPushButton* button :
         {pushButton_common, pushButton_lpddr5, pushButton_lpddr4, pushButton_lpddr4x,
          pushButton_lpddr3, pushButton_lpddr2, pushButton_ddr4, pushButton_ddr3, pushButton_ddr2})
        button->setToolTip(text(editor_text::kTipType).arg(button->text()));
}

void Ui_login_ddrparam::reopen_file() {
    // The confirm of the field that can open it, which asks about unwritten edits first: the
    // loader field once the loader controls have closed the DDR-bin road.
    const QString path = edit_.image().path;
    if (!pushButton_db_con->isEnabled()) {
        lineEdit_loader->setText(path);
        clicked_button_ld_con();
    } else {
        lineEdit_ddrbin->setText(path);
        clicked_button_db_con();
    }
}

void Ui_login_ddrparam::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (fit_)
        fit_->lay_out_form();
}

void Ui_login_ddrparam::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    fit_->shown();
}

void Ui_login_ddrparam::clicked_button_db_sel() {
    ddrbin_road_->clicked_button_db_sel();
}

void Ui_login_ddrparam::clicked_button_db_con() {
    ddrbin_road_->clicked_button_db_con();
}

void Ui_login_ddrparam::clicked_button_db_gen() {
    ddrbin_road_->clicked_button_db_gen();
}

void Ui_login_ddrparam::clicked_button_ld_sel() {
    loader_road_->clicked_button_ld_sel();
}

void Ui_login_ddrparam::clicked_button_ld_con() {
    loader_road_->clicked_button_ld_con();
}

void Ui_login_ddrparam::clicked_button_ld_gen() {
    loader_road_->clicked_button_ld_gen();
}
