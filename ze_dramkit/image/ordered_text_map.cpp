#include "image/ordered_text_map.h"

#include <utility>

void OrderedTextMap::insert(const QString& name, const QString& value) {
    // A map shared with a copy (a set read back over the one it came from) keeps sharing its
    // index for a name it holds, and its entries too when the name keeps its value.
    if (!index_.isDetached()) {
        const auto found = std::as_const(index_).find(name);
        if (found != index_.cend()) {
            if (entries_.at(*found).second != value)
                entries_[*found].second = value;
            return;
        }
    }
    // One lookup: the slot of a name that is new makes the index grow.
    const qsizetype names = index_.size();
    qsizetype& place = index_[name];
    if (index_.size() == names) {
        entries_[place].second = value;
        return;
    }
    place = entries_.size();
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
    for (qsizetype i = position; i < entries_.size(); ++i)
        index_[entries_.at(i).first] = i;
}

void OrderedTextMap::clear() {
    entries_.clear();
    index_.clear();
}

void OrderedTextMap::reserve(qsizetype count) {
    entries_.reserve(count);
    index_.reserve(count);
}

QStringList OrderedTextMap::names() const {
    QStringList result;
    result.reserve(entries_.size());
    for (const Entry& entry : entries_)
        result.append(entry.first);
    return result;
}
