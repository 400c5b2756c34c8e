#pragma once

#include <QString>

// zdk's exit status: 0 done, 1 `diff` found differences or `carry` conflicts, 2 the input or
// the command line is wrong (the input is left as it was), 3 a tool, the disk or a
// verification failed.
namespace exit_status {
constexpr int kOk = 0;
constexpr int kDiffers = 1;
constexpr int kConflicts = 1;
constexpr int kBadInput = 2;
constexpr int kToolFailure = 3;
} // namespace exit_status

// What ends a run early: the English sentence for standard error, naming the file and the
// reason, and the exit status. Thrown inside zdk only and caught where the command is run;
// `file` is the user's file concerned, the command's FILE when left empty.
struct ExitError {
    int status;
    QString message;
    QString file = QString();
};

inline ExitError bad_input(const QString& message) {
    return ExitError{exit_status::kBadInput, message};
}
