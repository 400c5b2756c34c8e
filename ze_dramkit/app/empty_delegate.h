#pragma once

#include <QItemDelegate>

// Delegate that offers no editor: the columns that use it cannot be edited.
class EmptyDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit EmptyDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};
