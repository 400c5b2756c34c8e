#include "app/value_combo_box.h"

#include <QWheelEvent>

ValueComboBox::ValueComboBox(const QStringList& entries, const QString& current,
                             const QFont& font) {
    // Qt answers a font change by building the popup list at once; a table of thousands of
    // rows would build one per row. Given before the box has items or a size, the font needs
    // none of that: the list takes the box's font when it first opens.
    setFont(font);
    constructing_ = false;
    setFocusPolicy(Qt::NoFocus);
    addItems(entries);
    setCurrentText(current);
}

void ValueComboBox::showPopup() {
    emit opening();
    QComboBox::showPopup();
}

void ValueComboBox::changeEvent(QEvent* event) {
    if (constructing_ && event->type() == QEvent::FontChange) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void ValueComboBox::wheelEvent(QWheelEvent* event) {
    // Left to the table under it, which scrolls.
    event->ignore();
}
