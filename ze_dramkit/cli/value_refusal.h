#pragma once

#include "image/image_edit.h"

#include <QString>

// Why zdk refuses a problem of an edit of `shown`, in one English line, for a file that holds
// `file_value`; `chip_reason` says how the chip was chosen.
QString value_refusal(const EditProblem& problem, const QString& file_value, const QString& shown,
                      const QString& chip_reason);
