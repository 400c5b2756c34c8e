#pragma once

#include <QComboBox>

// The combo box of an options row. It never takes the keyboard, so arrow keys and typing
// stay with the table, and the wheel over it scrolls the table under it: its value changes only
// when the user opens it (a click, or the table's F4, Alt+Down or Space) and picks an entry.
class ValueComboBox : public QComboBox {
    Q_OBJECT
public:
    // Made in the table's viewport, the box takes the viewport's font.
    ValueComboBox(const QStringList& entries, const QString& current, QWidget* parent);

    void showPopup() override;

signals:
    // The list is about to open, by mouse or keyboard.
    void opening();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
