#pragma once

#include "params/value_rules.h"

#include <QString>

// Why zdk refuses NAME=VALUE, in one English line, for a file that holds `file_value`.
QString value_refusal(const QString& name, const QString& value, const QString& file_value,
                      const ValueProblem& problem);
