// ldrjoin: takes a loader image apart into its component files and packs component files into
// a loader image.

#include "formats/console_output.h"
#include "pack_command.h"
#include "unpack_command.h"

int main(int argc, char** argv) {
    QStringList args = toolfmt::arguments(argc, argv);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("unpack"))
        return run_unpack(args);
    if (command == QLatin1String("pack"))
        return run_pack(args);
    toolfmt::print_line(QStringLiteral("ldrjoin: Error: usage: ldrjoin unpack -i <loader> -o "
                                       "<dir> | ldrjoin pack <options> -1 <471> -2 <472> -3 "
                                       "<file>... -o <out>"));
    return 2;
}
