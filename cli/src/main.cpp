// main.cpp - the corvane tool: a host of the library like any other, through corvane.h only.
#include <corvane.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>

#include "commands.h"
#include "exit_status.h"

namespace {

// The library writes its diagnostic line for a rejected call to std::wcout. The tool reports
// rejections itself, on standard error or in the status column, so the line must never land
// in the output: std::wcout writes into this sink instead. It keeps no state, so concurrent
// calls from the batch workers cannot race on it.
class NullWideBuffer : public std::wstreambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char_type*, std::streamsize n) override { return n; }
};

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
    "  64  usage: a bad option, or an input that is not a number\n"
    "  65  data: an input out of range, a bad CSV header, a bad row under --strict\n"
    "  66  the input file cannot be opened\n"
    "  70  internal error (out of memory, cannot start threads)\n"
    "  74  a read or write error (for example a full disk)";

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane::cli;
  static NullWideBuffer nullBuffer;
  std::wcout.rdbuf(&nullBuffer);

  CLI::App app("corvane - body-composition results from the Corvane library", "corvane");
  app.require_subcommand(1);
  app.set_version_flag("-V,--version", "corvane " CORVANE_VERSION_STRING " (Corvane library " +
                                           std::string(CORVANE_VERSION_STRING) + ", " +
                                           compilerText() + ", " + architectureText() + ")");
  app.footer(
      std::string("Examples:\n"
                  "  corvane compute --weight 70 --height 175 --age 30 --adc 500 --sex male\n"
                  "  corvane compute -w 70 -H 175 -a 30 -i 500 -s m --format json\n"
                  "  corvane batch scale.csv -o results.csv --jobs 4\n"
                  "  corvane check device-log.csv\n"
                  "  corvane explain fatPercent\n"
                  "\n") +
      kExitStatuses);
  Action compute = addComputeCommand(app);
  Action batch = addBatchCommand(app);
  Action check = addCheckCommand(app);
  Action explain = addExplainCommand(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? exit_status::ok : exit_status::usage;
  }

  try {
    const std::string name = app.get_subcommands().front()->get_name();
    if (name == "compute") return compute();
    if (name == "batch") return batch();
    if (name == "check") return check();
    return explain();
  } catch (const Failure& failure) {
    std::fprintf(stderr, "corvane: %s\n", failure.message.c_str());
    return failure.status;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "corvane: out of memory\n");
    return exit_status::software;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "corvane: %s\n", error.what());
    return exit_status::software;
  }
}
