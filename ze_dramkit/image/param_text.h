#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

// A parameter text file as read, looked up where it lies: the entries are views into the text,
// by the reading rule of the DDR parameter set (a repeated name keeps its first place and
// takes its last value). A command that reads a few values, or compares two dumps, builds no
// set of thousands of strings. The text is never changed, so the views stay valid in copies.
class ParamText {
public:
    using Entry = QPair<QStringView, QStringView>;

    ParamText() = default;
    explicit ParamText(QString text);
    // Empty when the file cannot be read.
    static ParamText read(const QString& path);

    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }
    bool contains(QStringView name) const { return index_.contains(name); }
    // The index of `name` in entries(), or -1.
    qsizetype place(QStringView name) const { return index_.value(name, -1); }
    // The value of `name`, or a null view when it has none (an empty value is not null).
    QStringView value(QStringView name) const;
    // The same, trying the entry at `place` first: two dumps of one kind, or a dump and the
    // apply file written from it, list their names in the same order, so most need no lookup.
    QStringView value(QStringView name, qsizetype place) const;
    const QList<Entry>& entries() const { return entries_; }

private:
    QString text_;
    QList<Entry> entries_;
    QHash<QStringView, qsizetype> index_;
};
