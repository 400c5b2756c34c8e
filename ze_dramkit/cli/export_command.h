#pragma once

#include "command.h"

// zdk export FILE [-o PARAMS.txt]: the whole parameter set as name=value lines.
class ExportCommand : public Command {
public:
    ExportCommand();

protected:
    void add_options(QCommandLineParser& parser) override;
    int run(const QCommandLineParser& parser) override;

private:
    QCommandLineOption output_{
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Write the lines to PARAMS.txt; - for standard output."),
        QStringLiteral("PARAMS.txt")};
};
