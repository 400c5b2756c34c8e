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

// On Linux, gives a tool that its owner cannot run the execute bits of those who may read it
// (0644 becomes 0755). A tool reached through a link, another user's, or one its owner can
// already run is left as it is: the run then says whether it can be started.
void make_tool_executable(const QString& path);

} // namespace work_dir
