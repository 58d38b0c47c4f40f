// SPDX-License-Identifier: MIT
// commands.h - the subcommands: their options, filled by the command line in main.cpp, and
// the functions that run them. Each returns the exit status or throws Failure.
#ifndef CORVANE_CLI_COMMANDS_H
#define CORVANE_CLI_COMMANDS_H

#include <string>
#include <vector>

#include "input_options.h"
#include "measurement.h"

namespace corvane::cli {

struct ComputeOptions {
  std::string inputs[kInputCount];  // weight, height, age, adc, sex, as typed
  std::string format = "text";
  bool numbers = false;  // JSON's results as numbers (17.7) rather than the library's texts
};
int runCompute(const ComputeOptions& options);

constexpr unsigned kMaxJobs = 1024;

struct BatchOptions {
  std::string input = "-";
  std::string output = "-";
  std::string format = "csv";
  InputOptions in;
  std::string outputDelimiter;  // "" keeps the input's
  bool numbers = false;
  unsigned jobs = 1;
  bool strict = false;
  bool quiet = false;
};
int runBatch(const BatchOptions& options);

struct CheckOptions {
  std::string input;
  InputOptions in;
  std::string format = "text";
  std::vector<std::string> tolerances;  // X, or FIELD=X
};
int runCheck(const CheckOptions& options);

struct ExplainOptions {
  std::string field;
  std::string format = "text";
};
int runExplain(const ExplainOptions& options);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_COMMANDS_H
