// SPDX-License-Identifier: MIT
// command_line.cpp - the corvane tool's command line: its commands and options, the help
// texts and the exit statuses. The tool is a host of the library like any other, through the
// C interface only.
#include "command_line.h"

#include <corvane_c.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "exit_status.h"
#include "messages.h"
#include "platform.h"

namespace corvane::cli {
namespace {

std::string compilerText() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#elif defined(_MSC_VER)
  return "MSVC " + std::to_string(_MSC_VER);
#else
  return "unknown compiler";
#endif
}

std::string architectureText() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return "i386";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv)
  return "riscv";
#elif defined(__powerpc64__)
  return "ppc64";
#elif defined(__s390x__)
  return "s390x";
#else
  return "unknown architecture";
#endif
}

constexpr const char* kExitStatuses =
    "Exit status:\n"
    "  0   success (check: everything matches)\n"
    "  1   check: a reported value differs, or a row cannot be computed\n"
    "  64  usage: a bad option or command, an input that is not a number, an output that\n"
    "      is the input file\n"
    "  65  data: an input out of range, a bad CSV header, a bad row under --strict;\n"
    "      check: nothing compared\n"
    "  66  the input file cannot be opened (or is a folder)\n"
    "  70  internal error (out of memory, cannot start threads)\n"
    "  73  the output file cannot be created\n"
    "  74  a read or write error (for example a full disk)";

// A delimiter option's value; allowAuto for the input's. Names the choices when it is none.
CLI::Validator delimiterValidator(bool allowAuto) {
  return CLI::Validator(
      [allowAuto](std::string& value) {
        char delimiter = 0;
        if (delimiterFromName(value, delimiter) && (allowAuto || delimiter != 0))
          return std::string();
        return value + " is not one of , ; tab |" + (allowAuto ? " auto" : "");
      },
      "");
}

// The options of batch and check that say how the input file is written.
void addInputOptions(CLI::App* sub, InputOptions& options, const char* columnHelp) {
  sub->add_option("-d,--delimiter", options.delimiter,
                  "Field delimiter: , ; tab | or auto (default: the one that splits the header "
                  "into the needed columns)")
      ->check(delimiterValidator(true))
      ->type_name("D");
  sub->add_flag("--decimal-comma", options.decimalComma,
                "Inputs such as 70,5 (on by itself with a ; delimiter)");
  sub->add_option("-e,--encoding", options.encodingName,
                  "Input encoding: utf-8 (default), latin1, cp1252 or utf-16; a byte order "
                  "mark decides for UTF-8 and UTF-16")
      ->check(CLI::Validator(
          [](std::string& value) {
            Encoding encoding;
            return encodingFromName(value, encoding)
                       ? std::string()
                       : value + " is not one of utf-8 latin1 cp1252 utf-16";
          },
          ""))
      ->type_name("E");
  sub->add_option("-c,--column", options.columns, columnHelp)
      ->allow_extra_args(false)
      ->type_name("NAME=HEADER");
}

CLI::App* addComputeCommand(CLI::App& app, ComputeOptions& options) {
  CLI::App* sub = app.add_subcommand("compute", "Compute the results of one measurement");
  sub->footer(
      "Examples:\n"
      "  corvane compute --weight 70 --height 175 --age 30 --adc 500 --sex male\n"
      "  corvane compute -w 60 -H 165 -a 30 -i 550 -s f --format json\n"
      "\n"
      "Exit status: 0 computed; 64 a bad option or an input that is not a number;\n"
      "65 an input outside its range (the message names each one and its range).");
  const char* shortNames[kInputCount] = {"-w,", "-H,", "-a,", "-i,", "-s,"};
  // The ranges in the library's words; the spellings of the sex are the tool's own.
  const std::string help[kInputCount] = {
      std::string("Body weight: ") + corvane_input_range(CORVANE_WEIGHT),
      std::string("Body height: ") + corvane_input_range(CORVANE_HEIGHT),
      std::string("Age: ") + corvane_input_range(CORVANE_AGE),
      std::string("Raw impedance count of the scale: ") + corvane_input_range(CORVANE_ADC),
      "Sex: 1, 2, m, f, male or female"};
  for (int i = 0; i < kInputCount; ++i) {
    sub->add_option(std::string(shortNames[i]) + "--" + inputName(i), options.inputs[i], help[i])
        ->required()
        ->allow_extra_args(false);
  }
  sub->add_option("-f,--format", options.format, "Output format: text (default) or json")
      ->check(CLI::IsMember({"text", "json"}));
  return sub;
}

CLI::App* addBatchCommand(CLI::App& app, BatchOptions& options) {
  CLI::App* sub = app.add_subcommand("batch", "Compute every row of a CSV file");
  sub->footer(
      "The input needs a header row with the columns weight, height, age, adc and sex, in any\n"
      "order and any case; every other column is carried to the output unchanged. Each output\n"
      "row holds the carried columns, the five inputs, the sixteen results, obesityLevel, a\n"
      "status (ok, rejected or invalid) and a detail saying why a row is not ok. Files with\n"
      "; or tab delimiters, decimal commas, Latin-1 or UTF-16 text and other column names are\n"
      "read with --delimiter (found from the header by default), --decimal-comma, --encoding\n"
      "and --column; the output is UTF-8, with the input's delimiter.\n"
      "\n"
      "Examples:\n"
      "  corvane batch scale.csv -o results.csv\n"
      "  zcat scale.csv.gz | corvane batch --format jsonl --jobs 4 > results.jsonl\n"
      "  corvane batch export.csv --encoding cp1252 --column weight=Gewicht --numbers\n"
      "\n"
      "With -o the output goes to a temporary file in the same folder, renamed over OUTPUT\n"
      "when the run ends; a failure, a signal or --strict leaves OUTPUT as it was.\n"
      "\n"
      "Exit status: 0 every row written (bad rows included, see the status column);\n"
      "64 a bad option, or an output that is the input; 65 a bad header, or a bad row under\n"
      "--strict; 66 the input cannot be opened; 73 the output cannot be created; 74 a read\n"
      "or write error.");
  sub->add_option("input", options.input, "Input CSV file, or - for standard input (default)");
  sub->add_option("-o,--output", options.output, "Output file, or - for standard output (default)");
  sub->add_option("-f,--format", options.format, "Output format: csv (default) or jsonl")
      ->check(CLI::IsMember({"csv", "jsonl"}));
  sub->add_option("-j,--jobs", options.jobs, "Worker threads (default: the number of cores)")
      ->check(CLI::Range(1u, 1024u));
  sub->add_flag("--numbers", options.numbers,
                "Results as numbers (17.7, 1555) rather than the library's texts (17.700000)");
  sub->add_option("--output-delimiter", options.outputDelimiter,
                  "CSV output delimiter: , ; tab or | (default: the input's)")
      ->check(delimiterValidator(false))
      ->type_name("D");
  addInputOptions(sub, options.in,
                  "NAME=HEADER: the file's name for an input column, such as weight=weight_kg "
                  "(repeatable)");
  sub->add_flag("--strict", options.strict,
                "Stop at the first rejected or invalid row, with status 65");
  sub->add_flag("-q,--quiet", options.quiet, "No progress line and no summary");
  return sub;
}

CLI::App* addCheckCommand(CLI::App& app, CheckOptions& options) {
  CLI::App* sub = app.add_subcommand("check", "Compare reported results with the library's");
  sub->footer(
      "The input is batch's CSV (weight, height, age, adc, sex) plus columns named like the\n"
      "results (fatPercent, bmr, ...) holding what a device reported, in any usual notation\n"
      "(17.7, 17.700000, 1.77e1). Empty cells are not compared. Prints each difference (line,\n"
      "field, reported, library, reported - library, status), then a summary per field, as\n"
      "text, csv or json. Values are compared as decimals: with --tolerance 0.1, 17.8 against\n"
      "17.7 matches. The input options are batch's.\n"
      "\n"
      "Examples:\n"
      "  corvane check device-log.csv\n"
      "  corvane check device-log.csv --tolerance 0.1 --tolerance bmr=1 --format json\n"
      "  corvane --locale de_DE.UTF-8 check geraet.csv --column fatPercent=Fett\n"
      "\n"
      "Exit status: 0 everything matches; 1 a difference, or a row that cannot be computed;\n"
      "64 a bad option; 65 a bad header, no reported column, or no reported value at all;\n"
      "66 the input cannot be opened; 74 a read or write error.");
  sub->add_option("input", options.input, "Input CSV file, or - for standard input")->required();
  sub->add_option("-f,--format", options.format,
                  "Output format: text (default), csv or json (one record per difference, "
                  "then a summary per field)")
      ->check(CLI::IsMember({"text", "csv", "json"}));
  sub->add_option("-t,--tolerance", options.tolerances,
                  "X or FIELD=X: a difference up to X counts as matching (repeatable)")
      ->allow_extra_args(false);
  addInputOptions(sub, options.in,
                  "NAME=HEADER: the file's name for an input or reported result column, such "
                  "as fatPercent=Fett (repeatable)");
  return sub;
}

CLI::App* addExplainCommand(CLI::App& app, ExplainOptions& options) {
  CLI::App* sub = app.add_subcommand("explain", "Explain each result: meaning, unit, range, ages");
  sub->footer(
      "Examples:\n"
      "  corvane explain\n"
      "  corvane explain fatPercent\n"
      "  corvane explain --format markdown     (the table of docs/reference.md)");
  sub->add_option("field", options.field, "One result, by its field name (default: all)");
  sub->add_option("-f,--format", options.format, "text (default) or markdown (all results)")
      ->check(CLI::IsMember({"text", "markdown"}));
  return sub;
}

}  // namespace
int runCommandLine(std::vector<std::string> arguments) {
  CLI::App app("corvane - body-composition results from the Corvane library", "corvane");
  app.require_subcommand(1);
  // The same syntax everywhere: on Windows CLI11 would otherwise read a path such as
  // /data/scale.csv as an option.
  app.allow_windows_style_options(false);
  // The tool's version, then the version of the library it runs with.
  app.set_version_flag("-V,--version", "corvane " CORVANE_VERSION_STRING " (Corvane library " +
                                           std::string(corvane_version()) + ", " + compilerText() +
                                           ", " + architectureText() + ")");
  app.footer(
      std::string("Examples:\n"
                  "  corvane compute --weight 70 --height 175 --age 30 --adc 500 --sex male\n"
                  "  corvane compute -w 70 -H 175 -a 30 -i 500 -s m --format json\n"
                  "  corvane batch scale.csv -o results.csv --jobs 4\n"
                  "  corvane check device-log.csv\n"
                  "  corvane explain fatPercent\n"
                  "\n") +
      kExitStatuses);
  std::string locale;
  app.add_option("--locale", locale,
                 "The library's texts in this locale's numeric form, such as de_DE.UTF-8 "
                 "(17,700000); default C (17.700000)");
  ComputeOptions computeOptions;
  BatchOptions batchOptions;
  batchOptions.jobs = platform::processorCount();
  CheckOptions checkOptions;
  ExplainOptions explainOptions;
  CLI::App* compute = addComputeCommand(app, computeOptions);
  CLI::App* batch = addBatchCommand(app, batchOptions);
  CLI::App* check = addCheckCommand(app, checkOptions);
  CLI::App* explain = addExplainCommand(app, explainOptions);

  // A first word that is no option and no command is a mistyped command: say so, rather than
  // CLI11's "A subcommand is required".
  if (!arguments.empty() && arguments[0][0] != '-') {
    const std::string& word = arguments[0];
    const auto& subcommands = app.get_subcommands({});
    const bool known = std::any_of(subcommands.begin(), subcommands.end(),
                                   [&](const CLI::App* sub) { return sub->get_name() == word; });
    if (!known) {
      std::fprintf(stderr, "corvane: unknown command \"%s\"\n%s", printable(word).c_str(),
                   app.help("", CLI::AppFormatMode::Normal).c_str());
      return exit_status::usage;
    }
  }

  try {
    // CLI11 takes them last first.
    std::reverse(arguments.begin(), arguments.end());
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    // --help and --version print to std::cout: a failed write is an error there too.
    errno = 0;
    std::cout.flush();
    const int writeError = errno;
    if (status == 0 && (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout))) {
      std::fprintf(stderr, "corvane: cannot write the output: %s\n",
                   std::strerror(writeError != 0 ? writeError
                                 : errno != 0    ? errno
                                                 : EIO));
      return exit_status::ioError;
    }
    return status == 0 ? exit_status::ok : exit_status::usage;
  }

  // Only the numeric category: the library writes its fixed texts with the decimal separator
  // of the thread's locale, and every thread of the tool uses the global one.
  if (!locale.empty() && std::setlocale(LC_NUMERIC, locale.c_str()) == nullptr) {
    std::fprintf(stderr,
                 "corvane: --locale %s: no such locale on this system (locale -a lists them)\n",
                 locale.c_str());
    return exit_status::usage;
  }

  try {
    if (compute->parsed()) return runCompute(computeOptions);
    if (batch->parsed()) return runBatch(batchOptions);
    if (check->parsed()) return runCheck(checkOptions);
    if (explain->parsed()) return runExplain(explainOptions);
    return exit_status::usage;
  } catch (const Failure& failure) {
    // Messages may quote the input: printed so that no control character reaches a terminal.
    std::fprintf(stderr, "corvane: %s\n", printable(failure.message).c_str());
    return failure.status;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "corvane: out of memory\n");
    return exit_status::software;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "corvane: %s\n", error.what());
    return exit_status::software;
  }
}

}  // namespace corvane::cli
