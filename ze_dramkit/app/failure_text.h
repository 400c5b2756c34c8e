#pragma once

#include "core/failure.h"

#include <QString>

// The one place where a failure of the engine becomes words in the window's language: the
// reason that the failure messages of both roads carry.
QString failure_text(const Failure& failure, const QString& language);
