#pragma once

#include <QString>

// Scratch files and tool locations, from the engine context: for the window `output/...` and
// `resource/tools/...` under the current working directory.
namespace work_dir {

// The work directory and the two parameter text files in it, such as output/gen_param.txt.
QString dir();
QString dump_file();
QString apply_file();

// True when the operating system's name is "linux", compared case-insensitively.
bool is_linux();

// <tool folder>/<tool> on Linux, <tool folder>\<tool>.exe elsewhere.
QString tool_path(const QString& tool);

// Gives the tool owner rwx and group/others rx (0755) before it runs. A tool that cannot be
// given its mode is still tried: the run itself then tells whether it works.
void make_tool_executable(const QString& path);

} // namespace work_dir
