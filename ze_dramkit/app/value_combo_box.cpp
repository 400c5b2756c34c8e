/*
 * Fills a combo box, announces its popup, and passes wheel and context menu events to the parent
 * widget as copies, with the position in the parent's coordinates. The copy's accepted flag is
 * carried back, so Qt takes the parent's answer as the box's own.
 */
#include "value_combo_box.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QWheelEvent>

ValueComboBox::ValueComboBox(const QStringList& entries, const QString& current, QWidget* parent)
    : QComboBox(parent) {
    setFocusPolicy(Qt::NoFocus);
    addItems(entries);
    // A text that is not among the entries leaves the first entry selected.
    setCurrentText(current);
}

void ValueComboBox::showPopup() {
    // Emitted before the base call, so directly connected slots have finished before the list
    // appears.
    emit opening();
    QComboBox::showPopup();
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
