#pragma once

#include <QString>

// zdk's exit status: 0 done, 1 `diff` found differences or `carry` conflicts, 2 a usage error
// or bad input (the input is left as it was), 3 a tool that failed or a write that did not
// verify.
namespace exit_status {
constexpr int kOk = 0;
constexpr int kDiffers = 1;
constexpr int kConflicts = 1;
constexpr int kBadInput = 2;
constexpr int kToolFailure = 3;
} // namespace exit_status

// What ends a run early: the English sentence for standard error, naming the file and the
// reason, and the exit status. Thrown inside zdk only and caught where the command is run.
struct ExitError {
    int status;
    QString message;
};

inline ExitError bad_input(const QString& message) {
    return ExitError{exit_status::kBadInput, message};
}
