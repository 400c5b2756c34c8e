#pragma once

#include "command.h"
#include "write_options.h"

// zdk carry OLD BOARD NEW: a board's changes to an old maker release carried onto the new
// release, the maker's other changes kept; conflicts stop it with exit status 1 unless
// --prefer settles them. Prints what was carried, already there, kept and in conflict.
class CarryCommand : public Command {
public:
    CarryCommand();

protected:
    void add_options(QCommandLineParser& parser) override;
    int run(const QCommandLineParser& parser) override;

private:
    // NEW, the maker's release, is only read: the carry goes beside it, to -o or over BOARD.
    WriteOptions writer_{QStringLiteral("Write over BOARD, the board's own file, which must be "
                                        "of NEW's kind (DDR bin or loader); NEW is never "
                                        "written.")};
    QCommandLineOption prefer_{QStringLiteral("prefer"),
                               QStringLiteral("Settle every conflict with the board's or the "
                                              "release's value."),
                               QStringLiteral("board|release")};
};
