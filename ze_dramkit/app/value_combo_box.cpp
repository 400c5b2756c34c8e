#include "value_combo_box.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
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

bool ValueComboBox::event(QEvent* event) {
    // Each box the table shows asks to be repainted later, mostly before it has its place. Asked
    // of the table, the area is painted once with all boxes in it (not at all out of sight);
    // asked of each box, every box painted alone would be weighed against all the others.
    if (event->type() == QEvent::UpdateLater) {
        if (QWidget* under = parentWidget()) {
            under->update(geometry());
            return true;
        }
    }
    return QComboBox::event(event);
}

void ValueComboBox::changeEvent(QEvent* event) {
    if (constructing_ && event->type() == QEvent::FontChange) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void ValueComboBox::wheelEvent(QWheelEvent* event) {
    // Handed to the table under the box, which scrolls.
    QWidget* under = parentWidget();
    if (!under) {
        event->ignore();
        return;
    }
    QWheelEvent passed(mapToParent(event->position()), event->globalPosition(), event->pixelDelta(),
                       event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                       event->inverted(), event->source(), event->pointingDevice());
    QCoreApplication::sendEvent(under, &passed);
    event->setAccepted(passed.isAccepted());
}

void ValueComboBox::contextMenuEvent(QContextMenuEvent* event) {
    // A right click on the box is one on its value cell, whose menu the table offers.
    QWidget* under = parentWidget();
    if (!under) {
        event->ignore();
        return;
    }
    QContextMenuEvent passed(event->reason(), mapToParent(event->pos()), event->globalPos(),
                             event->modifiers());
    QCoreApplication::sendEvent(under, &passed);
    event->setAccepted(passed.isAccepted());
}
