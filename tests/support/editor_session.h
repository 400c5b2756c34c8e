#pragma once

#include "app/login.h"
#include "app/login_ddrparam.h"

#include <QString>
#include <QStringList>

class QTableWidget;

// An editor window opened the way a person opens it: start window, chip, language, submit.
class EditorSession {
public:
    EditorSession(const QString& chip, const QString& language);

    Ui_login_ddrparam& editor() { return *start_.editor(); }
    login& start() { return start_; }

    // Types a path into the DDR-bin field and confirms it.
    void confirm_ddr_bin(const QString& path);
    // Types a path into the loader field and confirms it.
    void confirm_loader(const QString& path);
    // Drops a local file onto the window.
    void drop_file(const QString& path);
    // Drops data whose only content is the given text.
    void drop_text(const QString& text);
    QString status();

private:
    login start_;
};

// Column texts of a table, row by row.
QStringList column_texts(const QTableWidget& table, int column);

// The row of the parameter table that shows a name; -1 when none does.
int row_of(const QTableWidget& table, const QString& name);

// A right click on the value of the table's `row` (on its list box where it has one) and a
// click on the menu entry that reads `entry`; false when the menu had no such entry enabled.
bool choose_from_value_menu(QWidget& window, QTableWidget& table, int row, const QString& entry);

// Writes a description table (UTF-8 text in, GBK bytes out) into the workspace.
void write_description_table(const QString& path, const QString& csv_text);

// Runs the staged dramkit to dump a DDR bin and returns its parameters.
DdrParamSet dump_with_dramkit(const QString& ddr_bin);
