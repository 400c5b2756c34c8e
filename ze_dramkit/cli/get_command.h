#pragma once

#include "command.h"

// zdk get FILE NAME...: the values, one a line, in the order asked.
class GetCommand : public Command {
public:
    GetCommand();

protected:
    void add_options(QCommandLineParser& parser) override;
    int run(const QCommandLineParser& parser) override;
};
