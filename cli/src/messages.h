// SPDX-License-Identifier: MIT
// messages.h - text from the input made safe to print in a message or a report.
#ifndef CORVANE_CLI_MESSAGES_H
#define CORVANE_CLI_MESSAGES_H

#include <string>
#include <string_view>

namespace corvane::cli {

// Text from the input, made safe to print on a terminal: control characters (C0, DEL and the
// C1 range in UTF-8) become \n, \r, \t or \xHH, so no cell can move the cursor, clear the
// screen or fake a line of the report. Backslashes stay, for Windows paths.
std::string printable(std::string_view text);

// A cell quoted for a message: "70kg", with '"' and '\' escaped and each control character
// shown as '?'.
std::string quoted(std::string_view text);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_MESSAGES_H
