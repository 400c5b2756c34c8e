#pragma once

#include "image/modify_ddr_bin.h"

#include <QJsonDocument>
#include <QString>

// Results go to standard output, UTF-8, nothing else with them; errors to standard error.
namespace output {

void write(const QString& text);
void write_error(const QString& text);
void write_json(const QJsonDocument& document);

// A parameter set as the "name=value" lines that `export` writes and `apply` reads.
QString param_lines(const DdrParamSet& params);

} // namespace output
