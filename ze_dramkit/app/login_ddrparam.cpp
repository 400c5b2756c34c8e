#include "login_ddrparam.h"

#include "app_globals.h"
#include "caller_dir.h"
#include "carry_over.h"
#include "core/console_trace.h"
#include "drop_path.h"
#include "editor_texts.h"
#include "empty_delegate.h"
#include "failure_text.h"
#include "image/work_dir.h"
#include "report_box.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QMimeData>

Ui_login_ddrparam::Ui_login_ddrparam()
    : res_dict(edit_.values()) {
    setupUi(this);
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
    carry_over_ = new CarryOver(*this);
    wire_undo();
    wire_table();
    wire_path_fields();
    update_button_tooltips();
    capture_form_geometry();
    // A keyboard user starts at the path, and Enter presses a focused button as Space does.
    for (QPushButton* button : centralWidget()->findChildren<QPushButton*>())
        button->setAutoDefault(true);
    lineEdit_ddrbin->setFocus(Qt::OtherFocusReason);
}

Ui_login_ddrparam::~Ui_login_ddrparam() = default;

QString Ui_login_ddrparam::text(const LangText& text) const {
    return pick_text(language, text);
}

void Ui_login_ddrparam::show_status(const QString& message) {
    statusBar()->showMessage(message);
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

void Ui_login_ddrparam::report_generated(const LangText& status, const LangText& box,
                                         const Written& written) {
    const caller_dir::Noted noted = caller_dir::note_written(written.path);
    // The window's edits first, then what else the write did to the file.
    QString report = written.report;
    const auto add_lines = [&report](const QString& lines) {
        if (!report.endsWith(QLatin1Char('\n')))
            report += QLatin1Char('\n');
        report += lines;
    };
    if (!written.replaced_theirs.isEmpty())
        add_lines(text(editor_text::kReplacedTheirsHeading) + QLatin1Char('\n') +
                  written.replaced_theirs);
    if (!written.dropped.isEmpty())
        add_lines(text(editor_text::kDroppedComponentsLine)
                      .arg(written.dropped.join(QStringLiteral(", "))));
    report = report_with_invalid(report);
    // The path stays on one line in the box, as the engineer copies it from there.
    if (!noted.unkept) {
        show_status(text(status).arg(noted.shown));
        ReportBox(QMessageBox::Information, QStringLiteral("Information"),
                  text(box).arg(noted.shown, report), this)
            .exec();
        return;
    }
    const QString reason = reason_text(*noted.unkept, language);
    show_status(text(editor_text::kUnkeptStatus).arg(noted.shown, reason));
    const QString unkept = text(editor_text::kUnkeptLine).arg(noted.shown, reason);
    ReportBox(QMessageBox::Warning, QStringLiteral("Warning"),
              text(box).arg(noted.shown, unkept + QStringLiteral("\n\n") + report), this)
        .exec();
}

QString Ui_login_ddrparam::choose_file() {
    return QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), caller_dir::path(),
                                        QStringLiteral("binary file(*.bin);;All Files(*)"));
}

void Ui_login_ddrparam::dragEnterEvent(QDragEnterEvent* event) {
    event->acceptProposedAction();
}

void Ui_login_ddrparam::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data)
        return;
    trace_line(QStringLiteral("拖入文件路径："));
    trace_line(data->text());
    open_dropped_path(dropped_path(*data));
}

void Ui_login_ddrparam::wire_path_fields() {
    // A file dropped onto a path field reaches the window and opens as any drop does,
    // instead of pasting its URL into the field.
    lineEdit_ddrbin->setAcceptDrops(false);
    lineEdit_loader->setAcceptDrops(false);
    const auto confirm_with = [this](QLineEdit* field, QPushButton* confirm) {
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
        lineEdit_ddrbin->setText(path);
        clicked_button_db_con();
    } else {
        lineEdit_loader->setText(path);
        clicked_button_ld_con();
    }
}
