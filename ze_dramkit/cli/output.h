#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// Results go to standard output, nothing else with them; errors to standard error. Texts are
// UTF-8, except that the bytes of a dump or a path that are not UTF-8 go out as they came in.
namespace output {

// Throws ExitError (a failure, exit status 3) when standard output takes the text only in
// part: a full disk or a closed pipe.
void write(const QString& text);
void write_json(const QJsonDocument& document);
void write_error(const QString& text);
void write_error_bytes(const QByteArray& bytes);

} // namespace output
