#pragma once

// The editing cases again on the xcb platform, the one users have: a child of this program
// runs them under the same X server (the editor and the floors) and hands its lines back.
inline constexpr char kXcbChildFlag[] = "--xcb-child";

// argv: flag, the --only filter, number of pairs. Prints one "result" line for each line of
// the table.
int run_xcb_child(int argc, char** argv);
