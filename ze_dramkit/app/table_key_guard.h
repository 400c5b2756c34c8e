#pragma once

#include <QObject>

class QKeyEvent;
class QTableWidget;

// Keeps typing on the parameter table from changing what the user did not choose. F4,
// Alt+Down and Space open the combo box of the current options value, and Space does nothing
// elsewhere; text typed on a cell
// that cannot be edited is dropped, except in the name column, where the type-ahead jumps
// to the parameter whose name starts with it. Arrow keys stay the table's; Tab and Ctrl+Tab
// leave it.
class TableKeyGuard : public QObject {
    Q_OBJECT
public:
    TableKeyGuard(QTableWidget* table, int name_column, int value_column);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handle_key(const QKeyEvent& key);
    bool value_cell_editable(int row) const;

    QTableWidget* table_;
    int name_column_;
    int value_column_;
};
