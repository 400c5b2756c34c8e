#pragma once

#include <QStringList>

// "ldrjoin unpack -i <loader> -o <dir>": verifies the loader, writes each component as
// <entry name>.bin into <dir> and prints the listing. Returns the exit code.
int run_unpack(const QStringList& arguments);
