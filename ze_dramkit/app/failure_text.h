#pragma once

#include "core/failure.h"

#include <QString>

// The one place where a failure of the engine becomes words in the window's language: the
// reason that the failure messages of both roads carry.
QString failure_text(const Failure& failure, const QString& language);

// The reason alone, without the kind's words around it: what was found, the tool's exit, the
// system's error and the tool's own line.
QString reason_text(const Failure& failure, const QString& language);
