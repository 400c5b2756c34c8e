#pragma once

#include <QStringList>

// "ldrjoin pack <options> -1 <471> -2 <472> -3 <file>... -o <out>": packs the components into
// a new loader image. Returns the exit code.
int run_pack(const QStringList& arguments);
