#include "image/param_text.h"

#include "image/ddr_param_file.h"

ParamText::ParamText(QString text)
    : text_(std::move(text)) {
    // Every line first, then one pass that folds the repeated names in place: the index is
    // made once at its final size, and the lines need not be counted beforehand.
    ddr_param_file::for_each_param_line(text_, [this](QStringView name, QStringView value) {
        entries_.append({name, value});
    });
    index_.reserve(entries_.size());
    Entry* const entries = entries_.data();
    qsizetype kept = 0;
    for (qsizetype line = 0; line < entries_.size(); ++line) {
        // One lookup per line: the slot of a name that is new makes the index grow.
        const qsizetype names = index_.size();
        qsizetype& place = index_[entries[line].first];
        if (index_.size() == names) {
            entries[place].second = entries[line].second;
        } else {
            place = kept;
            entries[kept++] = entries[line];
        }
    }
    entries_.resize(kept);
}

ParamText ParamText::read(const QString& path) {
    return ParamText(ddr_param_file::read_param_text(path));
}

QStringView ParamText::value(QStringView name) const {
    const auto found = index_.constFind(name);
    return found == index_.cend() ? QStringView() : entries_.at(*found).second;
}

QStringView ParamText::value(QStringView name, qsizetype place) const {
    if (place >= 0 && place < entries_.size() && entries_.at(place).first == name)
        return entries_.at(place).second;
    return value(name);
}
