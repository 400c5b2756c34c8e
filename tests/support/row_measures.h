#pragma once

#include <QHash>
#include <QProxyStyle>

class QHeaderView;
class QTableView;

// Counts how often a table measures its rows: a vertical header that sizes its sections to
// their contents asks its style for each section's size beside each sizeHintForRow, so a
// style over the application's counts them without changing how anything looks.
class RowMeasures : public QProxyStyle {
public:
    explicit RowMeasures(QTableView& table);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

    // The measurements of the rows from `first` up to `end`, and how often the least measured
    // of them was: the full passes over them. The header also measures its first and last 100
    // rows whenever it works out its own width.
    int measured(int first, int end) const;
    int passes(int first, int end) const;
    void reset() { counts_.clear(); }

private:
    const QHeaderView* rows_;
    mutable QHash<int, int> counts_;
};
