#pragma once

#include <QLineEdit>

class QTableWidget;

// The find field that floats over the parameter table (Ctrl+F): typing selects the first
// parameter whose name holds the text, Enter the next one, Escape closes it.
class FindBar : public QLineEdit {
    Q_OBJECT
public:
    FindBar(QTableWidget* table, int name_column);

    void open();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void find_from(int first_row);

    QTableWidget* table_;
    int name_column_;
};
