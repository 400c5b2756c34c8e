#pragma once

#include "command.h"
#include "write_options.h"

// zdk set FILE NAME=VALUE...: a new DDR bin or loader with the values changed, each checked
// against the chip's description tables unless --force; prints the change report.
class SetCommand : public Command {
public:
    SetCommand();

protected:
    void add_options(QCommandLineParser& parser) override;
    int run(const QCommandLineParser& parser) override;

private:
    WriteOptions writer_;
};
