#pragma once

#include <QString>
#include <optional>

// Peak resident memory is a whole process's figure, so each measurement is a fresh child of
// this program that shows the rows and reports its high-water mark.
inline constexpr char kMemoryChildFlag[] = "--memory-child";

// The child: "product" opens the synthetic DDR bin in the editor window and shows every row
// (the ALL button); "floor" fills a bare table of the same rows in a plain window.
int run_memory_child(int argc, char** argv, const QString& mode, const QString& workspace,
                     int count);

// The parent: the child's peak in MiB, no value when it failed.
std::optional<double> peak_mib_of_child(const QString& mode, const QString& workspace, int count);
