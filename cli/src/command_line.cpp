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
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "exit_status.h"
#include "files.h"
#include "messages.h"
#include "numbers.h"
#include "platform.h"
#include "usage.h"

namespace corvane::cli {
namespace {

// Turns the argument list into one run of a command and an exit status. A Parser ties each CLI11
// option to a field of an options struct, by reference, and parsing fills those fields.
// runCommandLine looks for unknown arguments first, then parses, checks what the build and system
// can do about threads and locales, and hands the filled struct to the chosen command. What goes
// wrong there becomes a message on standard error and a status. commandLineReference builds the
// same Parser without parsing, so its list comes from the options the tool really accepts.
std::string compilerText() {
#if defined(__clang__)
  // Clang defines __GNUC__ too, so it has to be tested before GCC or it would be reported as GCC.
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#elif defined(_MSC_VER)
  // _MSC_VER is a number and not a string literal, so it cannot be joined at compile time like the
  // two above.
  return "MSVC " + std::to_string(_MSC_VER);
#else
  return "unknown compiler";
#endif
}

// Names the target the tool was compiled for, not the machine it runs on: an x86_64 build under
// emulation still says x86_64. The pairs of macros are the GCC and Clang spelling and the MSVC
// one.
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
#elif defined(__wasm32__)
  return "wasm32";
#else
  return "unknown architecture";
#endif
}

// Written by hand, as are the shorter lists in the commands' footers: a status that changes has to
// be changed in all of them.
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

// The option's value as one of the choices, or a message naming them.
CLI::Validator oneOf(std::vector<std::string> choices) {
  // The choices are captured by copy because the validator is kept by the option and runs long
  // after this function has returned. Its empty description keeps CLI11 from adding words to the
  // type name in the help.
  return CLI::Validator(
      [choices](std::string& value) {
        std::string list;
        for (const std::string& choice : choices) {
          // CLI11 takes an empty string as accepted and any other text as the error. The match is
          // exact, so CSV is refused where csv is a choice.
          if (choice == value) return std::string();
          // The list grows while the search goes on, so after a miss it is complete: "xml is not
          // one of text, json".
          list += (list.empty() ? "" : ", ") + choice;
        }
        return value + " is not one of " + list;
      },
      "");
}

// A command's -f,--format: its choices, the first the default, each with an optional note,
// are both the check and the help ("Output format: text (default), csv or json (...)").
struct FormatChoice {
  const char* name;
  // nullptr for a choice without a note, and tested before use, as a std::string cannot be made
  // from a null pointer.
  const char* note;
};
// The help calls the first choice the default, but nothing here sets it: the value format holds
// before parsing is what counts, so the two have to agree.
void addFormatOption(CLI::App* sub, std::string& format, std::vector<FormatChoice> choices) {
  std::vector<std::string> names;
  std::string help = "Output format: ";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    names.emplace_back(choices[i].name);
    // With three choices the second is preceded by a comma and the last by "or"; with two there is
    // only the "or".
    if (i > 0) help += i + 1 == choices.size() ? " or " : ", ";
    help += choices[i].name;
    if (i == 0) help += " (default)";
    if (choices[i].note != nullptr) help += std::string(" (") + choices[i].note + ")";
  }
  sub->add_option("-f,--format", format, help)->check(oneOf(names))->type_name("FORMAT");
}

// A delimiter option's value; allowAuto for the input's. Names the choices when it is none.
CLI::Validator delimiterValidator(bool allowAuto) {
  return CLI::Validator(
      [allowAuto](std::string& value) {
        char delimiter = 0;
        // The name auto is read as delimiter 0, so it passes for --delimiter and is refused for
        // --output-delimiter, where there is no header to find it from.
        if (delimiterFromName(value, delimiter) && (allowAuto || delimiter != 0))
          return std::string();
        return value + " is not one of , ; tab |" + (allowAuto ? " auto" : "");
      },
      "");
}

// --jobs: a whole number in the tool's grammar ("4", "+4", "4.0"), left in the plain form
// that CLI11 converts.
CLI::Validator jobsValidator() {
  return CLI::Validator(
      [](std::string& value) {
        std::int64_t jobs = 0;
        // The range is tested only after the text has been read as a number. The same message
        // serves for 0, for 2.5 and for a word.
        if (readWhole(value, jobs) != Reading::number || jobs < 1 || jobs > kMaxJobs)
          return value + " is not a whole number from 1 to " + std::to_string(kMaxJobs);
        // Changing the value in place works because CLI11 runs the validators before it converts
        // the text, so "4.0" reaches the conversion as "4".
        value = std::to_string(jobs);
        return std::string();
      },
      "");
}

// The options of batch and check that say how the input file is written.
void addInputOptions(CLI::App* sub, InputOptions& options, const char* columnHelp) {
  sub->add_option("-d,--delimiter", options.delimiter,
                  "Field delimiter: , ; tab | or auto (default: the one that splits the header "
                  "into the needed columns)")
      ->check(delimiterValidator(true))
      ->type_name("DELIMITER");
  sub->add_flag("--decimal-comma", options.decimalComma,
                "Inputs such as 70,5 (on by itself with a ; delimiter)");
  sub->add_option("-e,--encoding", options.encodingName,
                  "Input encoding: utf-8 (default), latin1, cp1252 or utf-16; a byte order "
                  "mark decides for UTF-8 and UTF-16")
      ->check(CLI::Validator(
          [](std::string& value) {
            // Used only to ask whether the name is known; the option keeps the text itself in
            // encodingName.
            Encoding encoding;
            return encodingFromName(value, encoding)
                       ? std::string()
                       : value + " is not one of utf-8, latin1, cp1252, utf-16";
          },
          ""))
      ->type_name("ENCODING");
  // An option that fills a list would by default take every word after it, so that --column
  // weight=Gewicht export.csv would swallow the file. With extra arguments off, each --column
  // takes one value and is repeated for more.
  sub->add_option("-c,--column", options.columns, columnHelp)
      ->allow_extra_args(false)
      ->type_name("NAME=HEADER");
}

// The subcommand returned belongs to app, and options must outlive the parse that writes into it.
// The same holds for the four functions that follow.
CLI::App* addComputeCommand(CLI::App& app, ComputeOptions& options) {
  CLI::App* sub = app.add_subcommand("compute", "Compute the results of one measurement");
  sub->footer(
      "Examples:\n"
      "  corvane compute --weight 70 --height 175 --age 30 --adc 500 --sex male\n"
      "  corvane compute -w 60 -H 165 -a 30 -i 550 -s f --format json\n"
      "\n"
      "Exit status: 0 computed; 64 a bad option or an input that is not a number;\n"
      "65 an input outside its range (the message names each one and its range).");
  // Each short name ends in a comma because it is joined to the long one, as in "-w,--weight".
  // Height takes a capital H, since CLI11 keeps -h for help.
  const char* shortNames[kInputCount] = {"-w,", "-H,", "-a,", "-i,", "-s,"};
  const char* placeholders[kInputCount] = {"KG", "CM", "YEARS", "COUNT", "SEX"};
  // The ranges in the library's words; the spellings of the sex are the tool's own.
  const std::string help[kInputCount] = {
      std::string("Body weight: ") + corvane_input_range(CORVANE_WEIGHT),
      std::string("Body height: ") + corvane_input_range(CORVANE_HEIGHT),
      std::string("Age: ") + corvane_input_range(CORVANE_AGE),
      std::string("Raw impedance count of the scale: ") + corvane_input_range(CORVANE_ADC),
      "Sex: 1, 2, m, f, male or female"};
  // The number i is the library tool's input index as inputName takes it, so the arrays above and
  // options.inputs all have to keep that one order.
  for (int i = 0; i < kInputCount; ++i) {
    sub->add_option(std::string(shortNames[i]) + "--" + inputName(i), options.inputs[i], help[i])
        ->required()
        ->allow_extra_args(false)
        ->type_name(placeholders[i]);
  }
  addFormatOption(sub, options.format, {{"text", nullptr}, {"json", nullptr}});
  sub->add_flag("--numbers", options.numbers,
                "With --format json: results as numbers (17.7, 1555) rather than the "
                "library's texts (17.700000)");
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
  // Not required, so that batch can stand in a pipe without naming a file. The empty type name
  // keeps CLI11 from printing TEXT after FILE in the help.
  sub->add_option("FILE", options.input, "Input CSV file, or - for standard input (default)")
      ->type_name("");
  sub->add_option("-o,--output", options.output, "Output file, or - for standard output (default)")
      ->type_name("FILE");
  addFormatOption(sub, options.format, {{"csv", nullptr}, {"jsonl", nullptr}});
  // The default is given in words only: the number itself is put in options.jobs by the Parser
  // constructor.
  sub->add_option(
         "-j,--jobs", options.jobs,
         "Worker threads, 1 to " + std::to_string(kMaxJobs) + " (default: the number of cores)")
      ->check(jobsValidator())
      ->type_name("N");
  sub->add_flag("--numbers", options.numbers,
                "Results as numbers (17.7, 1555) rather than the library's texts (17.700000)");
  sub->add_option("--output-delimiter", options.outputDelimiter,
                  "CSV output delimiter: , ; tab or | (default: the input's)")
      ->check(delimiterValidator(false))
      ->type_name("DELIMITER");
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
  // Required here, unlike batch's FILE: standard input has to be asked for with a dash.
  sub->add_option("FILE", options.input, "Input CSV file, or - for standard input")
      ->required()
      ->type_name("");
  addFormatOption(sub, options.format,
                  {{"text", nullptr},
                   {"csv", nullptr},
                   {"json", "one record per difference, then a summary per field"}});
  // Takes one value at a time, so --tolerance 0.1 device-log.csv still leaves the second word to
  // be FILE.
  sub->add_option("-t,--tolerance", options.tolerances,
                  "X or FIELD=X: a difference up to X counts as matching (repeatable)")
      ->allow_extra_args(false)
      ->type_name("[FIELD=]X");
  // The options are the same as batch's, but the help for --column differs because check can also
  // map result columns.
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
      "  corvane explain --format markdown     (the table of docs/reference.md)\n"
      "  corvane explain --format json         (every result and input, for programs)");
  // No validator is attached, so the parser takes any word and runExplain receives it as typed.
  sub->add_option("FIELD", options.field, "One result, by its field name (default: all)")
      ->type_name("");
  addFormatOption(sub, options.format,
                  {{"text", nullptr},
                   {"markdown", "all results"},
                   {"json", "all results and the inputs, or the one result asked for"}});
  return sub;
}

CLI::App* addHelpCommand(CLI::App& app, std::string& topic) {
  CLI::App* sub = app.add_subcommand("help", "Print the help of corvane, or of one command");
  sub->footer(
      "Examples:\n"
      "  corvane help\n"
      "  corvane help batch");
  // Left unchecked by the parser; runHelp looks the name up and reports one it cannot find.
  sub->add_option("COMMAND", topic, "A command: compute, batch, check or explain")->type_name("");
  return sub;
}

// The tool's whole command line: every command and option with the values they fill.
struct Parser {
  // Its options hold references to the members below, so a Parser has to stay where it was built
  // and cannot be copied to another place.
  CLI::App app{"corvane - body-composition results from the Corvane library", "corvane"};
  std::string locale;
  ComputeOptions compute;
  BatchOptions batch;
  CheckOptions check;
  ExplainOptions explain;
  std::string helpTopic;
  // This pointer and the four after it refer to subcommands owned by app, and are valid as long as
  // the Parser is.
  CLI::App* computeCommand;
  CLI::App* batchCommand;
  CLI::App* checkCommand;
  CLI::App* explainCommand;
  CLI::App* helpCommand;

  Parser();
};

Parser::Parser() {
  // The words the tool's messages and man page use; the commands share the formatter.
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.get_formatter()->label("Positionals", "Arguments");
  // Exactly one command per run. With none, parsing fails and the run ends as a usage error before
  // any command is looked for.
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
                  "  corvane help batch\n"
                  "\n") +
      kExitStatuses);
  // Belongs to the tool and not to a command, so it is written before the command's name, as in
  // corvane --locale de_DE.UTF-8 check.
  app.add_option("--locale", locale,
                 "The library's texts in this locale's numeric form, such as de_DE.UTF-8 "
                 "(17,700000); default C (17.700000)")
      ->type_name("LOCALE");
  // Set before parsing, so that it stays when --jobs is not given and is overwritten when it is.
  batch.jobs = platform::processorCount();
  // The commands come after the settings above because CLI11 copies several of them, the Windows
  // option style among them, into a subcommand when it is created.
  computeCommand = addComputeCommand(app, compute);
  batchCommand = addBatchCommand(app, batch);
  checkCommand = addCheckCommand(app, check);
  explainCommand = addExplainCommand(app, explain);
  helpCommand = addHelpCommand(app, helpTopic);
  for (CLI::App* command :
       {computeCommand, batchCommand, checkCommand, explainCommand, helpCommand})
    command->group("Commands");
}

// Help text, to standard output; a failed write is an error, as for any output.
int printHelp(const CLI::App& root, const CLI::App* command) {
  // A null command asks for the tool's own help. The name is passed in full, such as "corvane
  // batch", because the formatter puts it in the usage line as given.
  const std::string text =
      command == nullptr
          ? root.get_formatter()->make_help(&root, "corvane", CLI::AppFormatMode::Normal)
          : command->get_formatter()->make_help(command, "corvane " + command->get_name(),
                                                CLI::AppFormatMode::Normal);
  writeStdout(text);
  return exit_status::ok;
}

int runHelp(const Parser& parser) {
  if (parser.helpTopic.empty()) return printHelp(parser.app, nullptr);
  // The filter that accepts everything matters: without one, CLI11 returns just the commands that
  // were parsed, which here would be help alone.
  for (const CLI::App* command : parser.app.get_subcommands([](const CLI::App*) { return true; })) {
    if (command->get_name() == parser.helpTopic) return printHelp(parser.app, command);
  }
  throw Failure{exit_status::usage, unknownCommand(parser.app, parser.helpTopic)};
}

// A command that reads standard input says so when that is a terminal: otherwise it would
// wait without a word for rows the user did not mean to type.
void sayWhenReadingTheTerminal(const char* command, const std::string& input) {
  // Descriptor 0 is standard input. A named file, a pipe or a redirected file passes without a
  // notice.
  if (input != "-" || !platform::isTerminal(0)) return;
  // Goes to standard error so that it cannot end up among the rows when the output is redirected.
  std::fprintf(stderr,
               "corvane: %s reads CSV from standard input, the terminal here: end it with %s, "
               "or name a FILE (corvane help %s)\n",
               command, platform::endOfInputKeys(), command);
}

}  // namespace

std::vector<CommandReference> commandLineReference() {
  const Parser parser;
  std::vector<CommandReference> commands;
  // The tool itself comes first and is treated like a command, so its own options, such as
  // --locale, are listed too.
  std::vector<const CLI::App*> apps = {&parser.app};
  for (const CLI::App* command : parser.app.get_subcommands([](const CLI::App*) { return true; }))
    apps.push_back(command);
  for (const CLI::App* app : apps) {
    CommandReference command;
    // An empty name marks the tool's entry, although CLI11 knows it as corvane.
    command.name = app == &parser.app ? "" : app->get_name();
    for (const CLI::Option* option : app->get_options()) {
      OptionReference entry;
      entry.positional = option->get_positional();
      if (entry.positional) {
        entry.names.push_back(option->get_name(true, false));
      } else {
        // CLI11 stores the names without their dashes, so they are put back here: one for short
        // names, two for long ones.
        for (const std::string& name : option->get_snames()) entry.names.push_back("-" + name);
        for (const std::string& name : option->get_lnames()) entry.names.push_back("--" + name);
        // A flag such as --quiet expects no value and keeps this empty, while --jobs gets N from
        // its type name.
        if (option->get_items_expected_max() > 0) entry.value = option->get_type_name();
      }
      command.options.push_back(entry);
    }
    commands.push_back(command);
  }
  return commands;
}

// Each stage can end the run with its own status, and their order decides which error the user
// sees when there are several. The arguments are the words after the program's name, taken by
// value because they are reversed in place.
int runCommandLine(std::vector<std::string> arguments) {
  Parser parser;
  CLI::App& app = parser.app;
  // What the parser cannot take is named first, with the name most likely meant: before
  // anything it finds missing, and before a --help that would hide the typo.
  const std::string unknown = firstUnknownArgument(app, arguments);
  if (!unknown.empty()) {
    std::fprintf(stderr, "corvane: %s\n", unknown.c_str());
    return exit_status::usage;
  }

  try {
    // CLI11 takes them last first.
    std::reverse(arguments.begin(), arguments.end());
    // The parser takes words off the vector as it goes, so arguments is not to be read after this
    // call.
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    // CLI11 throws for --help and --version as well, with an exit code of 0, and that is all that
    // tells them from real errors.
    if (error.get_exit_code() != 0) {
      std::fprintf(stderr, "corvane: %s\n", printable(describeParseError(app, error)).c_str());
      // Every parse error gets the one usage status, in place of the separate codes that CLI11 has
      // for each kind.
      return exit_status::usage;
    }
    // --help and --version are written as every output is: a failed write is reported with
    // its own reason (ENOSPC on /dev/full), not the stream's EIO.
    std::ostringstream text;
    // Both streams are the same one, so the text is caught whichever CLI11 chooses to write to.
    app.exit(error, text, text);
    try {
      writeStdout(text.str());
    } catch (const Failure& failure) {
      // Handled here because the try block around the commands does not cover this path.
      std::fprintf(stderr, "corvane: %s\n", failure.message.c_str());
      return failure.status;
    }
    return exit_status::ok;
  }

  // A build without threads (WebAssembly) accepts --jobs and runs one.
  if (!platform::canStartThreads()) parser.batch.jobs = 1;
  const std::string& locale = parser.locale;
  // A build without locales would take any name and write the C locale's texts all the same.
  if (!locale.empty() && !platform::hasLocales() && locale != "C" && locale != "POSIX") {
    // C and POSIX are let through, since they ask for what such a build does anyway.
    std::fprintf(stderr,
                 "corvane: --locale %s: this build of corvane (WebAssembly) has no locales but "
                 "C; the native tool has them\n",
                 printable(locale).c_str());
    return exit_status::usage;
  }
  // Only the numeric category: the library writes its fixed texts with the decimal separator
  // of the thread's locale, and every thread of the tool uses the global one.
  if (!locale.empty() && std::setlocale(LC_NUMERIC, locale.c_str()) == nullptr) {
    // On a null return setlocale has changed nothing, and going on would write 17.700000 where
    // 17,700000 was asked for.
    std::fprintf(stderr,
                 "corvane: --locale %s: no such locale on this system (locale -a lists them)\n",
                 printable(locale).c_str());
    return exit_status::usage;
  }

  try {
    // The locale is settled by now. setlocale acts on the whole process, so it has to come before
    // batch starts its worker threads.
    if (parser.computeCommand->parsed()) return runCompute(parser.compute);
    if (parser.batchCommand->parsed()) {
      sayWhenReadingTheTerminal("batch", parser.batch.input);
      return runBatch(parser.batch);
    }
    if (parser.checkCommand->parsed()) {
      // FILE is required for check, but it may be a dash, so the same notice can be needed.
      sayWhenReadingTheTerminal("check", parser.check.input);
      return runCheck(parser.check);
    }
    if (parser.explainCommand->parsed()) return runExplain(parser.explain);
    if (parser.helpCommand->parsed()) return runHelp(parser);
    // A new command needs a line of its own above: without one it would end here, with the usage
    // status and no message.
    return exit_status::usage;
  } catch (const Failure& failure) {
    // Messages may quote the input: printed so that no control character reaches a terminal.
    std::fprintf(stderr, "corvane: %s\n", printable(failure.message).c_str());
    // The status travels with the Failure, so a bad header gives 65 whichever command threw it.
    return failure.status;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class. The text is fixed, because building a string
    // could run out of memory again.
    std::fprintf(stderr, "corvane: out of memory\n");
    return exit_status::software;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "corvane: %s\n", error.what());
    // Other standard exceptions end here too, such as the std::system_error of a thread that
    // cannot be started, which the help lists under 70.
    return exit_status::software;
  }
}

}  // namespace corvane::cli
