/*
 * Undo and redo put the old or new value through the callback; done_ swallows the redo that
 * QUndoStack::push makes itself.
 */
#include "value_edit.h"

ValueEdit::ValueEdit(const QString& name, const QString& before, const QString& after, Put put)
    : QUndoCommand(name)
    , name_(name)
    , before_(before)
    , after_(after)
    , put_(std::move(put)) {}

void ValueEdit::undo() {
    put_(name_, before_);
}

void ValueEdit::redo() {
    if (done_) {
        done_ = false;
        return;
    }
    put_(name_, after_);
}
