#pragma once

#include "image/modify_ddr_bin.h"

#include <QJsonDocument>
#include <QString>

// Results go to standard output, UTF-8, nothing else with them; errors to standard error.
// Every write to standard output is flushed and checked: a full disk behind a redirection or
// a closed pipe must not pass for a complete result.
namespace output {

void write(const QString& text);
void write_error(const QString& text);
void write_json(const QJsonDocument& document);

// The reason the first write to standard output failed ("No space left on device"); empty
// while every write reached it.
QString failed_reason();

// A parameter set as the "name=value" lines that `export` writes and `apply` reads.
QString param_lines(const DdrParamSet& params);

} // namespace output
