#pragma once

#include "image/carry_merge.h"
#include "parameter_table.h"
#include "value_marks.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class EditorNotifier;
class ImageEdit;
class QMenu;

// The editor's carry and comparison: a board's changes to an old release put into the table
// of the file open (the new release), their conflicts, and the marks of a comparison with
// another image. Nothing is written here; the values wait in the table for a generation.
class CarryOver : public QObject, public RowExtras {
    Q_OBJECT
public:
    CarryOver(ParameterTable& table, ImageEdit& edit, EditorNotifier& notifier);

    void add_menu_entries(QMenu& menu, const QString& name) override;
    // What a carry or a comparison adds to the mark and tooltip of NAME showing VALUE.
    void mark(const QString& name, const QString& value, value_marks::Mark& mark,
              QStringList& tips) const override;
    // A file was opened: what was carried into, or compared with, the last one no longer holds.
    void forget();

private:
    void carry();
    void take_board_value(const QString& name);
    void compare();
    void clear_comparison();
    void mark_all_rows();
    QString shown(const std::optional<QString>& value) const;

    ParameterTable& table_;
    ImageEdit& edit_;
    EditorNotifier& notifier_;
    QString board_image_;
    QHash<QString, CarryEntry> carried_;
    QHash<QString, CarryEntry> conflicts_;
    QString compared_image_;
    DdrParamSet compared_;
};
