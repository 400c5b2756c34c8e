/*
 * Declares the show command, whose option members are registered by add_options and read back by
 * run through the same objects.
 */
#pragma once

#include "command.h"

// zdk show FILE: the description view of the file's parameters, with their values.
class ShowCommand : public Command {
public:
    ShowCommand();

protected:
    void add_options(QCommandLineParser& parser) override;
    int run(const QCommandLineParser& parser) override;

private:
    // The default must itself be among the types run accepts, since run checks it like a typed
    // one.
    QCommandLineOption type_{QStringLiteral("type"),
                             QStringLiteral("DRAM type, or ALL for every row of the generic "
                                            "table (default COMMON)."),
                             QStringLiteral("T"), QStringLiteral("COMMON")};
    QCommandLineOption lang_{QStringLiteral("lang"),
                             QStringLiteral("Language of the descriptions: en or zh (default en)."),
                             QStringLiteral("en|zh"), QStringLiteral("en")};
};
