/*
 * A null editor makes the item view drop the edit before it starts.
 */
#include "empty_delegate.h"

EmptyDelegate::EmptyDelegate(QObject* parent)
    : QItemDelegate(parent) {}

QWidget* EmptyDelegate::createEditor(QWidget*, const QStyleOptionViewItem&,
                                     const QModelIndex&) const {
    return nullptr;
}
