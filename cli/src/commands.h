// commands.h - the subcommands: each adds its options to the parser and runs from them.
#ifndef CORVANE_CLI_COMMANDS_H
#define CORVANE_CLI_COMMANDS_H

#include <CLI/CLI.hpp>
#include <functional>

namespace corvane::cli {

// Each returns the action to run once the command line has been parsed; the action returns
// the exit status or throws Failure.
using Action = std::function<int()>;

Action addComputeCommand(CLI::App& app);
Action addBatchCommand(CLI::App& app);
Action addCheckCommand(CLI::App& app);
Action addExplainCommand(CLI::App& app);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_COMMANDS_H
