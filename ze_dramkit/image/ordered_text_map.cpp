/*
 * Keeps a list for the order and a hash from name to list position; every change must update both,
 * or lookups return the wrong entry.
 */
#include "image/ordered_text_map.h"

void OrderedTextMap::insert(const QString& name, const QString& value) {
    const auto found = index_.constFind(name);
    if (found != index_.constEnd()) {
        entries_[*found].second = value;
        return;
    }
    // The size before the append is the new entry's position, so this line must come first.
    index_.insert(name, entries_.size());
    entries_.append({name, value});
}

QString OrderedTextMap::value(const QString& name, const QString& fallback) const {
    const auto found = index_.constFind(name);
    return found == index_.constEnd() ? fallback : entries_.at(*found).second;
}

void OrderedTextMap::remove(const QString& name) {
    const auto found = index_.constFind(name);
    if (found == index_.constEnd())
        return;
    const qsizetype position = *found;
    index_.erase(found);
    entries_.removeAt(position);
    // Removing b from a, b, c moves c from 2 to 1, so later positions are rewritten.
    for (qsizetype i = position; i < entries_.size(); ++i)
        index_[entries_.at(i).first] = i;
}

void OrderedTextMap::clear() {
    entries_.clear();
    index_.clear();
}

QStringList OrderedTextMap::names() const {
    QStringList result;
    result.reserve(entries_.size());
    for (const Entry& entry : entries_)
        result.append(entry.first);
    return result;
}
