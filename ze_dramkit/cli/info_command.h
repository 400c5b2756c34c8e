#pragma once

#include "command.h"

// zdk info FILE: the kind of image; for a loader its header, pack options and components.
class InfoCommand : public Command {
public:
    InfoCommand();

protected:
    void add_options(QCommandLineParser& parser) override;
    int run(const QCommandLineParser& parser) override;
};
