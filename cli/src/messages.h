// SPDX-License-Identifier: MIT
// messages.h - text from the input made safe to print in a message or a report.
#ifndef CORVANE_CLI_MESSAGES_H
#define CORVANE_CLI_MESSAGES_H

#include <string>
#include <string_view>

namespace corvane::cli {

// Text from the input, made safe to print on a terminal: control characters (C0, DEL and the
// C1 range in UTF-8) and bytes that are not UTF-8 become \n, \r, \t or \xHH, so no cell can
// move the cursor, clear the screen or fake a line of the report. Backslashes stay, for
// Windows paths.
std::string printable(std::string_view text);

// The most bytes of a cell a message quotes: a 16 MiB cell makes no better message, and would
// cost its size several times over.
constexpr std::size_t kQuotedMost = 64;

// A cell quoted for a message: "70kg", with '"' and '\' escaped and each control character
// shown as '?'; past kQuotedMost bytes cut, as shortened() cuts it, inside the quotes.
std::string quoted(std::string_view text);

// text, or its first kQuotedMost bytes (whole UTF-8 characters) and "... (N bytes)".
std::string shortened(std::string_view text);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_MESSAGES_H
