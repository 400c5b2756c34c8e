#pragma once

#include "core/failure.h"
#include "core/tool_runner.h"
#include "image/modify_ddr_bin.h"

#include <QString>
#include <functional>
#include <optional>

// Reading back what a tool wrote before it replaces anything of the user's: a fresh dump of
// the new file, made into a private scratch folder, must hold every value of the apply file.
namespace write_verify {

// `asked` holds `held` when every name of `asked` is in `held` with the same value: the same
// whole number when both read as numbers (0x3 and 3), else the same text. The failure lists
// every value that is not held, one "NAME: ASKED => HELD" a line ("?" where the name is
// missing); `target` is its subject.
std::optional<Failure> compare(const DdrParamSet& asked, const DdrParamSet& held,
                               const QString& target);

// Dumps a copy of the DDR bin `written`, made in a scratch folder of the work directory and
// named like `target`, and compares it with `asked`, the values the write was asked for: an
// apply text that a value's line break split holds other entries than those.
std::optional<Failure> ddr_bin(const QString& written, const QString& target,
                               const DdrParamSet& asked);

// Unpacks the loader image `written` and dumps and compares its 471 component likewise.
std::optional<Failure> loader(const QString& written, const QString& target,
                              const DdrParamSet& asked);

// The check of a new file: `check(temp, shown)`.
using Check = std::function<std::optional<Failure>(const QString&, const QString&)>;

using ReadBack = ::ReadBack;

// The end of every write for the user: the tool that filled `temp` must have succeeded and,
// unless the read-back is waived (which the trace says), `check(temp, shown)` must find what
// was asked, and `before_commit`, when given, must find nothing wrong; then `temp` replaces
// `target`. On any failure `temp` is gone and the user's files are as they were.
std::optional<Failure>
keep_if_verified(const ToolRun& run, const Check& check, const QString& temp, const QString& shown,
                 const QString& target, ReadBack read_back,
                 const std::function<std::optional<Failure>()>& before_commit = {});

} // namespace write_verify
