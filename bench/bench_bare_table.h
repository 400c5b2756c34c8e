#pragma once

#include "image/modify_ddr_bin.h"
#include "params/description_view.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemDelegate;
class QTableWidget;

// One table row with every decision already taken: what the parameter table would put in it.
struct BareRow {
    QString name;
    QString value;
    QString effective; // as shown: "|" for an options row
    QString unit;
    QString description;
    bool has_value = false;
    bool fixed = false;
    QStringList options; // empty unless the row gets a combo box
};

QList<BareRow> bare_rows(const DescriptionView& view, const DdrParamSet& values);

// The floor of a display: empty the table, then create the same items, combo boxes, header
// settings and delegates, straight from rows prepared beforehand.
void fill_bare_table(QTableWidget& table, const QStringList& labels, const QList<BareRow>& rows,
                     QAbstractItemDelegate* no_editor);

// Reads the text of every item and every combo box, as a read-back must at the least.
qsizetype read_every_text(const QTableWidget& table);

// Lets the delayed header resize, the repaint and the deferred deletes run.
void settle();
