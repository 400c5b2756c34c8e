#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// Text-to-text map that keeps the order in which names first arrived, with constant-time
// lookup. A name that arrives again keeps its place and takes the new value. DDR parameter
// sets and the loader component record both use it.
class OrderedTextMap {
public:
    using Entry = QPair<QString, QString>;

    void insert(const QString& name, const QString& value);
    bool contains(const QString& name) const { return index_.contains(name); }
    QString value(const QString& name, const QString& fallback = QString()) const;
    // The index of `name` in entries(), or -1.
    qsizetype place(const QString& name) const { return index_.value(name, -1); }
    // Takes a name out; the names after it move up one place.
    void remove(const QString& name);
    void clear();

    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<Entry>& entries() const { return entries_; }
    QStringList names() const;

    bool operator==(const OrderedTextMap& other) const { return entries_ == other.entries_; }
    bool operator!=(const OrderedTextMap& other) const { return !(*this == other); }

private:
    QList<Entry> entries_;
    QHash<QString, qsizetype> index_;
};
