#pragma once

#include "image/image_writer.h"
#include "image/opened_image.h"
#include "ui_ui_login_ddrparam.h"

#include <QMainWindow>
#include <optional>

class CarryOver;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QResizeEvent;
class QShowEvent;
class QUndoStack;
class EmptyDelegate;
class FindBar;
class LockWaitBar;

// The parameter editor window: opens a DDR bin or a loader image, shows its parameters one
// DRAM type at a time, and writes a new file. It owns all editing state.
class Ui_login_ddrparam : public QMainWindow, public Ui_ddrparam {
    Q_OBJECT
    // Puts carried values into the table and marks them, as the table's own handlers do.
    friend class CarryOver;

public:
    Ui_login_ddrparam();
    ~Ui_login_ddrparam() override;

    // Gives the buttons their tooltips in the window's language; called once it is set.
    void update_button_tooltips();

    QString chip_name;
    QString ddr_bin_file_path;
    QString loader_file_path;
    QString loader_pack_extra;
    QString language;
    DdrParamSet res_dict;
    // Empty until the first unpack; no record at all after an unpack that failed.
    std::optional<LoaderRecord> loader_params_dict;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Edits not yet written are lost only when the user agrees.
    void closeEvent(QCloseEvent* event) override;
    // The form's geometry at its own size; the table grows and shrinks with the window.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    void show_warning_message(const QString& text);
    void show_information_message(const QString& text);
    void show_error_message(const QString& text);

    // Parameter table. The show and read-back return false when they could not do their
    // work (a description table missing, a value that is not a whole number); the status
    // bar then says why and the caller stops.
    bool show_ddr_params_tableWidget(const QString& cfg_path, const QString& dram_type);
    void enable_pushbutton_dram_type(const DdrParamSet& params);
    bool update_ddr_params_by_tableWidget(bool remove_CellWidget = true);
    void clicked_button_dram_type(const QString& dram_type);

    void clicked_button_common();
    void clicked_button_lpddr5();
    void clicked_button_lpddr4();
    void clicked_button_lpddr4x();
    void clicked_button_lpddr3();
    void clicked_button_lpddr2();
    void clicked_button_ddr4();
    void clicked_button_ddr3();
    void clicked_button_ddr2();
    void clicked_button_all();

    // DDR-bin road.
    void clicked_button_db_sel();
    void clicked_button_db_con();
    void clicked_button_db_gen();

    // Loader road.
    void clicked_button_ld_sel();
    void clicked_button_ld_con();
    void clicked_button_ld_gen();

private:
    QString text(const struct LangText& text) const;
    void show_status(const QString& message);
    QString choose_file();
    void open_dropped_path(const QString& path);
    void report_no_parameters(const Failure& failure);
    void reveal_loader_controls();
    // A file the DDR-bin field opened as a loader goes on as the loader field's open does.
    void hand_over_loader(OpenResult& opened);
    void take_loader(OpenResult& opened);
    // The state fields and marks of a file just opened.
    void take_opened(OpenedImage image);
    // Writes the opened file; a file changed on disk since it was opened is asked about
    // (overwrite, reload, cancel), and a read-back that found other values offers "Write
    // anyway". Any other failure is shown in the road's texts. No value when nothing was written.
    std::optional<Written> write_opened(WriteRequest request, const struct LangText& failed_status,
                                        const struct LangText& failed_box);
    enum class ChangedAnswer { Overwrite, Reload, Cancel };
    ChangedAnswer ask_changed_on_disk(const QString& file);
    void reopen_file();
    // The success of a generation, in the road's texts (%1 the file, %2 the change report),
    // or a warning when the file could not be kept for the user.
    void report_generated(const struct LangText& status, const struct LangText& box,
                          const Written& written);
    // A path or folder refused before anything was opened: status bar and error box.
    void show_refusal(const Failure& failure);
    // Run after a confirm obtained parameters, and after each file written from them.
    void remember_opened_file();
    void remember_written_values();

    // Table marks, restore and the unwritten-edits check.
    void wire_table();
    void wire_path_fields();
    QString current_value(int row) const;
    void mark_value_row(int row);
    void show_value_menu(const QPoint& position);
    void restore_file_value(int row);
    // The set as a read-back of the table stores it; the unwritten-edits question asks the same.
    DdrParamSet values_with_table() const;
    bool has_unwritten_edits() const;
    bool confirm_discard();
    // Before the opened set is replaced or emptied: asks about unwritten edits, then lets the
    // set and its undo history go. False when the user keeps them.
    bool discard_opened_set();
    // Values of the set outside their range or list, one line each in the window's language.
    QStringList invalid_value_lines() const;
    // Asked before a generation writes such values; false when the user cancels.
    bool confirm_invalid_values();
    // The generation's report followed by the values that lie outside their range or list.
    QString report_with_invalid(const QString& report) const;

    // Undo: each edit of a shown value is recorded by name, and put back by name.
    void note_value_edit(int row);
    void put_value(const QString& name, const QString& value);
    void wire_undo();

    // Find bar: a name the shown type lacks is looked for under the other types.
    void find_in_other_types(const QString& wanted);

    // Window size: the form at its own size, the table following the window beyond it.
    void capture_form_geometry();
    void lay_out_form();
    void fit_to_screen();

    // The file the last confirm opened; the generate handlers write from it.
    std::optional<OpenedImage> opened_;
    EmptyDelegate* empty_delegate_ = nullptr;
    FindBar* find_bar_ = nullptr;
    CarryOver* carry_over_ = nullptr;
    // While a write waits for another writer of its file; a close then cancels the wait first.
    LockWaitBar* lock_wait_ = nullptr;
    bool close_after_wait_ = false;
    // The set as the file gave it, and as it was last written; marks and the discard
    // question compare against them.
    DdrParamSet opened_values_;
    DdrParamSet written_values_;
    // The effective value of every parameter shown since the file was opened.
    QHash<QString, QString> shown_rules_;
    // Each shown row's value as last recorded, the "before" of its next edit.
    QVector<QString> shown_values_;
    QUndoStack* undo_stack_ = nullptr;
    bool filling_table_ = false;
    bool putting_value_ = false;
    // The form's size and the geometry of the widgets that follow the window's size.
    QSize form_size_;
    QHash<QWidget*, QRect> form_rects_;
    bool fitted_to_screen_ = false;
};
