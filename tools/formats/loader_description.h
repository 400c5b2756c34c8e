#pragma once

#include "formats/loader_format.h"

#include <QHash>
#include <QString>
#include <optional>

// A loader description (*_loader.txt): header fields as "key value" lines and one "component"
// line per entry, whose content is a sample DDR bin or stand-in code of a given size.
std::optional<toolfmt::LoaderImage>
parse_loader_description(const QString& text, const QHash<QString, QByteArray>& ddr_bins,
                         QString* error);
