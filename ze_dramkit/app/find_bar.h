#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;

// The find bar of the parameter table (Ctrl+F), in a strip of its own beside the table so it
// covers no row: typing selects the first parameter whose name holds the text, Enter the
// next one, Escape closes it. A name the shown rows lack is the window's to look for elsewhere.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(QWidget* parent, QTableWidget* table, int name_column);

    void open(const QString& placeholder);
    QLineEdit* field() const { return field_; }
    QString note() const;

    // Selects the first matching row from `first_row` on, wrapping, and centres it in the view.
    bool find_from(int first_row);
    // No parameter anywhere holds the text: says so and takes the last match's highlight away.
    void show_not_found(const QString& note);

signals:
    // The shown rows hold no name with the text.
    void unmatched(const QString& wanted);
    void opened_or_closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(int first_row);

    QTableWidget* table_;
    int name_column_;
    QLineEdit* field_;
    QLabel* note_;
};
