// SPDX-License-Identifier: MIT
// exit_status.h - the tool's exit statuses, in the sysexits style (not every platform has it).
#ifndef CORVANE_CLI_EXIT_STATUS_H
#define CORVANE_CLI_EXIT_STATUS_H

#include <string>

namespace corvane::cli {

namespace exit_status {
constexpr int ok = 0;
constexpr int differences = 1;  // check: a reported value differs from the library's
constexpr int usage = 64;       // bad option, or an argument that is not a number
constexpr int data = 65;        // input out of range, bad CSV header, bad row under --strict
constexpr int noInput = 66;     // the input file cannot be opened
constexpr int software = 70;    // an internal error (out of memory, no threads)
constexpr int cantCreate = 73;  // the output file cannot be created
constexpr int ioError = 74;     // reading the input or writing the output failed
}  // namespace exit_status

// Thrown where a command cannot go on; main prints the message and exits with the status.
struct Failure {
  int status;
  std::string message;
};

}  // namespace corvane::cli

#endif  // CORVANE_CLI_EXIT_STATUS_H
