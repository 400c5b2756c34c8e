/*
 * Slips a counting style under a table's vertical header and tallies size requests per row. All
 * requests still go on to the base style.
 */
#include "row_measures.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

// Passing the style's name makes a separate base instance, leaving the application's own style
// alone.
RowMeasures::RowMeasures(QTableView& table)
    : QProxyStyle(QApplication::style()->name())
    , rows_(table.verticalHeader()) {
    // setStyle does not take ownership; as a child, the style is deleted with the header.
    setParent(table.verticalHeader());
    table.verticalHeader()->setStyle(this);
}

QSize RowMeasures::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& size, const QWidget* widget) const {
    if (type == CT_HeaderSection && widget == rows_) {
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option))
            ++counts_[header->section];
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int RowMeasures::measured(int first, int end) const {
    int sum = 0;
    for (int row = first; row < end; ++row)
        sum += counts_.value(row);
    return sum;
}

// Counts of 3, 2 and 3 give 2 passes, while measured gives 8.
int RowMeasures::passes(int first, int end) const {
    if (first >= end)
        return 0;
    int least = counts_.value(first);
    for (int row = first + 1; row < end; ++row)
        least = std::min(least, counts_.value(row));
    return least;
}
