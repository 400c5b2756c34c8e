#pragma once

#include "image/image_edit.h"
#include "value_marks.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTableWidget>

class EditorNotifier;
class QAbstractItemDelegate;
class QMenu;

// What another part of the window adds to a value row: its marks and its menu entries.
class RowExtras {
public:
    // What it adds to the mark and tooltip of NAME showing VALUE.
    virtual void mark(const QString& name, const QString& value, value_marks::Mark& mark,
                      QStringList& tips) const = 0;
    // The value menu's entries for the parameter NAME.
    virtual void add_menu_entries(QMenu& menu, const QString& name) = 0;

protected:
    ~RowExtras() = default;
};

// The parameter table: the rows of one DRAM type of an edit, against the description view of
// the chip. Every change of a value (typed, picked from a list, restored, undone and redone) is
// stored into the edit at once; the read-back checks what the rows show and decides whether the
// window may go on, to another type or to a write.
class ParameterTable : public QTableWidget {
    Q_OBJECT
public:
    enum Column { kName = 0, kValue = 1, kEffective = 2, kUnit = 3, kDescription = 4 };

    explicit ParameterTable(QWidget* parent = nullptr);

    // The edit shown, the window's words, and the delegate of the columns that cannot be
    // edited; given once, before anything is shown.
    void attach(ImageEdit& edit, EditorNotifier& notifier, QAbstractItemDelegate* read_only);
    void set_extras(RowExtras* extras);

    // The set as the last read-back stored it. A value the rows show reaches it at the next
    // read-back, which checks it first; a change of a parameter no row shows, at once.
    const DdrParamSet& read_back_values() const { return read_back_; }
    // The edit was replaced (a file opened, or let go): the rows' history starts afresh.
    void edit_replaced();

    // False when the description tables could not be read; the status bar then says why.
    bool show_rows(const QString& cfg_path, const QString& dram_type);
    // False when a shown value cannot go on as it is; the status bar then says why, and the
    // rows, their lists and the read-back set stay as they were.
    bool read_back(bool remove_CellWidget);

    // Stores the values into the edit as one step, shows them in their rows, and marks them.
    void store(const QList<QPair<QString, QString>>& values, EditChange::Origin origin);
    // One step of the edit's journal back or again; the rows of the type shown follow it.
    void undo();
    void redo();

    QString current_value(int row) const;
    // The first row showing NAME, or -1.
    int row_of(const QString& name) const;
    void mark_value_row(int row);
    void mark_all_rows();

signals:
    // The edit's journal changed: what undo and redo can do may be other now.
    void journal_changed();

private:
    void value_committed(int row);
    void show_value_menu(const QPoint& position);
    void restore_file_value(int row);
    // Shows NAME's value in its rows; `go_to` makes the last one current, as an undo does.
    bool put_value(const QString& name, const QString& value, bool go_to);
    void put_back(const QList<EditChange>& step, bool undone);
    // Changes the edit made that no row waits to read back reach the read-back set.
    void follow_edit(const QList<EditChange>& changes);

    ImageEdit* edit_ = nullptr;
    EditorNotifier* notifier_ = nullptr;
    RowExtras* extras_ = nullptr;
    DdrParamSet read_back_;
    // Names whose shown value was changed in the rows since the last read-back.
    QSet<QString> unread_;
    bool filling_table_ = false;
    bool putting_value_ = false;
};
