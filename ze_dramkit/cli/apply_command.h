#pragma once

#include "command.h"
#include "write_options.h"

// zdk apply FILE PARAMS.txt: carries a saved set over to another image. Names both have are
// set (checked as `set` checks them); the names the image lacks are listed after the report.
class ApplyCommand : public Command {
public:
    ApplyCommand();

protected:
    void add_options(QCommandLineParser& parser) override;
    int run(const QCommandLineParser& parser) override;

private:
    WriteOptions writer_;
};
