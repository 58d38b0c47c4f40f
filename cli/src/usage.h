// SPDX-License-Identifier: MIT
// usage.h - what is wrong with a command line, said in the tool's words: the first argument
// the parser does not know, with the name most likely meant, before anything it lacks.
#ifndef CORVANE_CLI_USAGE_H
#define CORVANE_CLI_USAGE_H

#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace corvane::cli {

// The first argument that no command or option of app takes, read left to right as the parser
// reads them: "unknown option --wieght; did you mean --weight?", "unknown command comptue; did
// you mean compute?", "--weight needs a value (KG)", "unexpected argument 70". "" when there is
// none.
std::string firstUnknownArgument(const CLI::App& app, const std::vector<std::string>& arguments);

// A word that names no command of app, with the one most likely meant.
std::string unknownCommand(const CLI::App& app, const std::string& word);

// A parse error of app's, once every argument is known: the options a command lacks, all at
// once ("--height CM and --sex SEX are required"), or the parser's own message.
std::string describeParseError(const CLI::App& app, const CLI::ParseError& error);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_USAGE_H
