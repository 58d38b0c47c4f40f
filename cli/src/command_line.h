// SPDX-License-Identifier: MIT
// command_line.h - the tool from its arguments to its exit status, whatever process runs it.
#ifndef CORVANE_CLI_COMMAND_LINE_H
#define CORVANE_CLI_COMMAND_LINE_H

#include <string>
#include <vector>

namespace corvane::cli {

// What the parser defines, for the tests that hold the man page, the guide and the completion
// against it: each command ("" for corvane itself) with its options.
struct OptionReference {
  std::vector<std::string> names;  // "-w", "--weight"; a positional's own name, "FILE"
  std::string value;               // what an option takes ("KG"); "" for a flag or positional
  bool positional = false;
};
struct CommandReference {
  std::string name;
  std::vector<OptionReference> options;  // the help flag included
};
std::vector<CommandReference> commandLineReference();

// Parses the arguments (those after the program's name, in UTF-8), runs the command and
// returns the exit status; messages go to standard error.
int runCommandLine(std::vector<std::string> arguments);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_COMMAND_LINE_H
