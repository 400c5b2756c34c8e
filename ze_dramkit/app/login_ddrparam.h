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
class EmptyDelegate;
class FindBar;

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
    void report_loader_failure(const Failure& failure);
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
    // The generation's report followed by the values that lie outside their ranges.
    QString report_with_ranges(const QString& report) const;

    // The file the last confirm opened; the generate handlers write from it.
    std::optional<OpenedImage> opened_;
    EmptyDelegate* empty_delegate_ = nullptr;
    FindBar* find_bar_ = nullptr;
    CarryOver* carry_over_ = nullptr;
    // The set as the file gave it, and as it was last written; marks and the discard
    // question compare against them.
    DdrParamSet opened_values_;
    DdrParamSet written_values_;
    // Values found outside their range at a read-back: name to (value, range).
    QHash<QString, QPair<QString, QString>> out_of_range_;
    bool filling_table_ = false;
};
