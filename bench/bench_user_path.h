#pragma once

// The user's path on a real X server: a child of this program runs the editor window on the
// xcb platform, clicks OK (through the X server) beside the typed path of a DDR bin and stops the
// clock at the last paint of the table; in turn with that it runs the stand-in's dump alone.
inline constexpr char kUserPathChildFlag[] = "--user-path-child";

// argv: flag, workspace, DDR bin, number of pairs. Prints one "pair <open s> <dump s>" line
// for each pair.
int run_user_path_child(int argc, char** argv);
