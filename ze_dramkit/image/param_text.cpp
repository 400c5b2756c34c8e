#include "image/param_text.h"

#include "image/ddr_param_file.h"

ParamText::ParamText(QString text)
    : text_(std::move(text)) {
    const qsizetype bound = ddr_param_file::param_line_bound(text_);
    entries_.reserve(bound);
    index_.reserve(bound);
    ddr_param_file::for_each_param_line(text_, [this](QStringView name, QStringView value) {
        // One lookup per line: the slot of a name that is new makes the index grow.
        const qsizetype names = index_.size();
        qsizetype& place = index_[name];
        if (index_.size() == names) {
            entries_[place].second = value;
        } else {
            place = entries_.size();
            entries_.append({name, value});
        }
    });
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
