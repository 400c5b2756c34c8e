#pragma once

#include "editor_fields.h"
#include "editor_notifier.h"
#include "image/image_edit.h"
#include "ui_ui_login_ddrparam.h"

#include <QMainWindow>
#include <memory>

class CarryOver;
class DdrBinRoad;
class LoaderRoad;
class OpenedFile;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QResizeEvent;
class QShowEvent;
class EmptyDelegate;
class EditorFit;
class FindBar;
class GuardedWrite;

// The parameter editor window: opens a DDR bin or a loader image, shows its parameters one
// DRAM type at a time, and writes a new file. It owns all editing state and the parts that
// work on it (the table, the two roads, the carry, the write question), and forwards its
// slots to them. Its state fields (`chip_name`, `ddr_bin_file_path`, …) are EditorFields'.
class Ui_login_ddrparam : public QMainWindow,
                          public Ui_ddrparam,
                          public EditorFields,
                          public EditorNotifier {
    Q_OBJECT

    // The edit of the file the last confirm opened: its values, their journal and problems.
    // Declared first, so that it outlives the parts that view it.
    ImageEdit edit_;

public:
    Ui_login_ddrparam();
    ~Ui_login_ddrparam() override;

    // Gives the buttons their tooltips in the window's language; called once it is set.
    void update_button_tooltips();

    // The edit's values as the table's last read-back stored them (the table's own view of
    // the set); every change goes into the edit, never here.
    const DdrParamSet& res_dict;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Edits not yet written are lost only when the user agrees.
    void closeEvent(QCloseEvent* event) override;
    // The form's geometry at its own size; the table grows and shrinks with the window.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    void show_warning_message(const QString& text) override;
    void show_information_message(const QString& text);
    void show_error_message(const QString& text) override;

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
    // Builds the form before the members that view its table.
    ParameterTable& built_form();
    QString window_chip() const override;
    QString window_language() const override;
    QString text(const LangText& text) const override;
    void show_status(const QString& message) override;
    void paint_status() override;
    QString choose_file() override;
    void open_dropped_path(const QString& path);
    // The file the last confirm opened, opened again from its field.
    void reopen_file();
    void wire_path_fields();
    void wire_undo();

    // Find bar: a name the shown type lacks is looked for under the other types.
    void wire_find_bar();
    void find_in_other_types(const QString& wanted);

    EmptyDelegate* empty_delegate_ = nullptr;
    FindBar* find_bar_ = nullptr;
    CarryOver* carry_over_ = nullptr;
    std::unique_ptr<GuardedWrite> guarded_write_;
    std::unique_ptr<OpenedFile> opened_;
    std::unique_ptr<LoaderRoad> loader_road_;
    std::unique_ptr<DdrBinRoad> ddrbin_road_;
    std::unique_ptr<EditorFit> fit_;
};
