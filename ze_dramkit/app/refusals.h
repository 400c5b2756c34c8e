#pragma once

#include <QString>

struct Failure;

// What the window says of a path or folder refused before anything was opened.
QString refusal_text(const Failure& failure, const QString& language);
