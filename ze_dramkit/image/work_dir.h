#pragma once

#include <QString>

// Scratch files and tool locations, all relative to the current working directory.
namespace work_dir {

inline const QString kDir = QStringLiteral("output");
inline const QString kDumpFile = QStringLiteral("output/gen_param.txt");
inline const QString kApplyFile = QStringLiteral("output/gen_param_new.txt");

// True when the operating system's name is "linux", compared case-insensitively.
bool is_linux();

// resource/tools/<tool> on Linux, resource\tools\<tool>.exe elsewhere.
QString tool_path(const QString& tool);

// Gives the tool owner rwx and group/others rx (0755) before it runs. A tool that cannot be
// given its mode is still tried: the run itself then tells whether it works.
void make_tool_executable(const QString& path);

} // namespace work_dir
