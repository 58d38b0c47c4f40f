// SPDX-License-Identifier: MIT
// fuzz_batch.cpp - libFuzzer target: the tool's CSV reader and its batch path on any bytes.
//
// Input: two bytes of settings, then the file. The first byte sets the reader's block size
// and its records per chunk; the second the delimiter, the encoding, the output format, the
// results as numbers and the number of jobs. The target aborts when
// - the records read in small chunks differ from those of one whole-buffer read (fields,
//   quoting errors, blank lines, line numbers);
// - batch writes another number of rows than the input has records after its header, a CSV
//   row with another number of fields than its header, or a line of JSON Lines that does not
//   parse (the parser also refuses bytes that are not UTF-8) or breaks its schema
//   (docs/schemas);
// - check's report of the same file, as JSON, does not parse or breaks its schema.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands.h"
#include "csv.h"
#include "exit_status.h"
#include "json_schema.h"
#include "read_records.h"

namespace {

using namespace corvane::cli;

using Parsed = ReadRecord;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_batch: %s\n", what);
  std::abort();
}

// A file descriptor holding bytes, read from its start.
int memoryFile(const std::string& bytes) {
  const int fd = memfd_create("corvane-fuzz", 0);
  if (fd < 0) fail("memfd_create");
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fail("write");
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Every record of the input, as ChunkReader and parseRecord read it.
std::vector<Parsed> readAll(const std::string& bytes, std::size_t blockSize, std::size_t maxRecords,
                            Encoding encoding, char delimiter, bool& startsWithMark) {
  const int fd = memoryFile(bytes);
  std::string first;
  std::vector<Parsed> out = readRecords(fd, blockSize, maxRecords, encoding, delimiter, &first);
  startsWithMark = first.compare(0, 3, "\xEF\xBB\xBF") == 0;
  close(fd);
  return out;
}

std::string outputFolder;

nlohmann::json schemaFile(const char* name) {
  std::FILE* file = std::fopen((std::string(CORVANE_SCHEMAS) + "/" + name).c_str(), "rb");
  if (!file) fail("cannot read a schema of docs/schemas");
  std::string text;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return nlohmann::json::parse(text);
}

// check's report of the file, as JSON: "" when it ended before writing one (no reported
// column, no header).
std::string checkReport(const std::string& path, const char* delimiter, const char* encoding) {
  CheckOptions options;
  options.input = path;
  options.format = "json";
  options.in.delimiter = delimiter;
  options.in.encodingName = encoding;
  const std::string report = outputFolder + "/check.json";
  std::fflush(stdout);
  const int saved = dup(1);
  const int file = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved < 0 || file < 0 || dup2(file, 1) < 0) fail("cannot redirect standard output");
  close(file);
  bool ran = true;
  try {
    runCheck(options);
  } catch (const Failure& failure) {
    ran = failure.status != exit_status::data && failure.status != exit_status::usage;
  }
  dup2(saved, 1);
  close(saved);
  std::string out;
  if (FILE* in = std::fopen(report.c_str(), "rb")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) out.append(buffer, n);
    std::fclose(in);
  }
  unlink(report.c_str());
  return ran ? out : "";
}

void removeOutputFolder() {
  unlink((outputFolder + "/out").c_str());
  rmdir(outputFolder.c_str());
}

// Lines of text, the last one without its line end too.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/corvane-fuzz-XXXXXX";
  if (!mkdtemp(folder)) fail("mkdtemp");
  outputFolder = folder;
  std::atexit(removeOutputFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return 0;
  const unsigned chunking = bytes[0];
  const unsigned form = bytes[1];
  const std::string input(reinterpret_cast<const char*>(bytes + 2), size - 2);
  const std::size_t blockSize = 1 + (chunking & 0x3f) * 3;
  const std::size_t maxRecords = 1 + (chunking >> 6) * 3;
  static const char delimiters[] = {',', ';', '\t', '|'};
  static const char* const delimiterNames[] = {",", ";", "tab", "|"};
  static const Encoding encodings[] = {Encoding::utf8, Encoding::latin1, Encoding::utf16le,
                                       Encoding::utf8};
  static const char* const encodingNames[] = {"utf-8", "latin1", "utf-16", "utf-8"};
  const unsigned d = form & 3, e = (form >> 2) & 3;
  const bool json = (form >> 4) & 1;
  const bool numbers = (form >> 5) & 1;
  const unsigned jobs = 1 + ((form >> 6) % 3);

  bool markChunked = false, markWhole = false;
  const std::vector<Parsed> chunked =
      readAll(input, blockSize, maxRecords, encodings[e], delimiters[d], markChunked);
  const std::vector<Parsed> whole =
      readAll(input, input.size() * 2 + 16, static_cast<std::size_t>(-1), encodings[e],
              delimiters[d], markWhole);
  if (!(chunked == whole)) fail("records read in chunks differ from one whole read");

  BatchOptions options;
  const int inputFd = memoryFile(input);
  options.input = "/proc/self/fd/" + std::to_string(inputFd);
  options.output = outputFolder + "/out";
  options.format = json ? "jsonl" : "csv";
  options.in.delimiter = delimiterNames[d];
  options.in.encodingName = encodingNames[e];
  options.jobs = jobs;
  options.numbers = numbers;
  options.quiet = true;
  unlink(options.output.c_str());
  bool ran = true;
  try {
    runBatch(options);
  } catch (const Failure&) {
    ran = false;  // no usable header: nothing to check
  }
  // check reads the same file; whatever it writes as JSON follows its schema.
  static corvane::fuzz::SchemaCheck checkSchema(schemaFile("check.schema.json"));
  const std::string report = checkReport(options.input, delimiterNames[d], encodingNames[e]);
  if (!report.empty()) {
    if (!nlohmann::json::accept(report)) fail("check's JSON report does not parse");
    const std::string broken = checkSchema.check(nlohmann::json::parse(report));
    if (!broken.empty()) {
      std::fprintf(stderr, "fuzz_batch: check's report breaks its schema: %s\n", broken.c_str());
      std::abort();
    }
  }
  close(inputFd);
  if (!ran) return 0;

  std::string out;
  if (FILE* file = std::fopen(options.output.c_str(), "rb")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    std::fclose(file);
  } else {
    fail("batch ended normally without its output file");
  }

  // The rows batch writes: every record that is not blank after the header.
  std::size_t records = 0;
  for (const Parsed& p : whole) records += !p.blank;
  const std::size_t rows = records == 0 ? 0 : records - 1;
  if (json) {
    const std::vector<std::string> lines = linesOf(out);
    static corvane::fuzz::SchemaCheck texts(schemaFile("batch.schema.json"));
    static corvane::fuzz::SchemaCheck values(schemaFile("batch-numbers.schema.json"));
    for (const std::string& line : lines) {
      if (!nlohmann::json::accept(line)) fail("a line of JSON Lines is not valid JSON");
      const std::string broken = (numbers ? values : texts).check(nlohmann::json::parse(line));
      if (!broken.empty()) {
        std::fprintf(stderr, "fuzz_batch: a row breaks its schema: %s\n%s\n", broken.c_str(),
                     line.c_str());
        std::abort();
      }
    }
    // A byte order mark before a quote makes the header's first field quoted once removed,
    // which can change the records; the count holds for every other input.
    if (!markWhole && lines.size() != rows) fail("JSON Lines rows differ from input records");
  } else if (out.compare(0, 2, "\xFF\xFE") != 0 && out.compare(0, 2, "\xFE\xFF") != 0 &&
             out.compare(0, 3, "\xEF\xBB\xBF") != 0) {
    // (A carried column name can start the output with the bytes of a byte order mark,
    // which the reader would take as one.)
    bool unused = false;
    const std::vector<Parsed> written =
        readAll(out, 1 << 16, static_cast<std::size_t>(-1), Encoding::utf8, delimiters[d], unused);
    if (written.empty()) fail("no header row written");
    for (const Parsed& p : written) {
      if (p.blank || p.fields.size() != written[0].fields.size() || !p.error.empty()) {
        fail("a CSV row with another shape than the header");
      }
    }
    if (!markWhole && written.size() - 1 != rows) fail("CSV rows differ from input records");
  }
  return 0;
}
