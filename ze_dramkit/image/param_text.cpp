#include "image/param_text.h"

#include "image/ddr_param_file.h"

ParamText::ParamText(QString text)
    : text_(std::move(text)) {
    const QList<ddr_param_file::ParamLine> lines = ddr_param_file::param_lines(text_);
    entries_.reserve(lines.size());
    index_.reserve(lines.size());
    for (const ddr_param_file::ParamLine& line : lines) {
        // One lookup per line. Places count from 1, so the 0 of a new name's slot marks it new.
        qsizetype& place = index_[line.first];
        if (place == 0) {
            entries_.append(line);
            place = entries_.size();
        } else {
            entries_[place - 1].second = line.second;
        }
    }
}

ParamText ParamText::read(const QString& path) {
    return ParamText(ddr_param_file::read_param_text(path));
}

QStringView ParamText::value(QStringView name) const {
    const auto found = index_.constFind(name);
    return found == index_.cend() ? QStringView() : entries_.at(*found - 1).second;
}

QStringView ParamText::value(QStringView name, qsizetype place) const {
    if (place >= 0 && place < entries_.size() && entries_.at(place).first == name)
        return entries_.at(place).second;
    return value(name);
}

OrderedTextMap ParamText::to_set() const {
    OrderedTextMap params;
    params.reserve(entries_.size());
    for (const Entry& entry : entries_)
        params.insert(entry.first.toString(), entry.second.toString());
    return params;
}
