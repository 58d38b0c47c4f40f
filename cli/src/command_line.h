// SPDX-License-Identifier: MIT
// command_line.h - the tool from its arguments to its exit status, whatever process runs it.
#ifndef CORVANE_CLI_COMMAND_LINE_H
#define CORVANE_CLI_COMMAND_LINE_H

#include <string>
#include <vector>

namespace corvane::cli {

// Parses the arguments (those after the program's name, in UTF-8), runs the command and
// returns the exit status; messages go to standard error.
int runCommandLine(std::vector<std::string> arguments);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_COMMAND_LINE_H
