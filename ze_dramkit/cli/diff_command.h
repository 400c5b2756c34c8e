#pragma once

#include "command.h"

// zdk diff A B: the parameters whose values differ, and those only one side has.
// Exit status 1 when there are any.
class DiffCommand : public Command {
public:
    DiffCommand();

protected:
    void add_options(QCommandLineParser& parser) override;
    int run(const QCommandLineParser& parser) override;
};
