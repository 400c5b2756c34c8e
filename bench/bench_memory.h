#pragma once

#include <QString>

// Peak resident memory is a whole process's figure, so each measurement is a fresh child of
// this program that shows the rows and reports its high-water mark.
inline constexpr char kMemoryChildFlag[] = "--memory-child";

// The child: "product" opens the DDR bin in the editor window and shows every row (the ALL
// button); "floor" shows the same rows in the floor table. argv: flag, mode, workspace, DDR bin.
int run_memory_child(int argc, char** argv);
