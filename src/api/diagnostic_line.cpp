// SPDX-License-Identifier: MIT
// diagnostic_line.cpp - the line of a rejected call on std::wcout, and the way it reaches stdout.
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <ostream>

#include "api/entry.h"

// glibc gives a FILE an orientation on its first write, and afterwards fails or mangles output
// of the other kind (printf and wprintf write nothing, fputwc cuts each character to a byte). With libstdc++, std::wcout writes through stdout with fputwc, so a rejected
// call that is the first to write to stdout would make it wide and the host's later printf and
// std::cout output would vanish. In that one case the line goes to stdout's file descriptor as
// bytes instead, so stdout keeps no orientation and both kinds of output keep working.
#if defined(__GLIBCXX__) && defined(__GLIBC__)
#define CORVANE_DIAGNOSTIC_BYTES 1
#include <ext/stdio_sync_filebuf.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>
#include <sstream>
#include <string>
#endif

namespace corvane {
namespace {

void insertLine(std::wostream& out, double weight, std::int32_t height, std::int32_t age,
                std::int32_t adc, std::int32_t sex) {
  out << L"[input params invalid] weight:" << weight << L" height:" << height << L" age:" << age
      << L" adc:" << adc << L" sex:" << sex << std::endl;
}

#if defined(CORVANE_DIAGNOSTIC_BYTES)

// True when std::wcout is the synchronised stream on stdout and nothing has been written to
// stdout yet (glibc orients a FILE on its first write of either kind). sync_with_stdio(false)
// or a host's own buffer leaves stdout alone anyway.
bool wcoutWouldOrientStdout() {
  auto* buffer = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<wchar_t>*>(std::wcout.rdbuf());
  return buffer != nullptr && buffer->file() == stdout && std::fwide(stdout, 0) == 0;
}

// The line as the insertions into std::wcout make it: its locale, flags, precision and width;
// the fill only matters when the width pads the first label.
std::wstring composeLine(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                         std::int32_t sex) {
  std::wostringstream out;
  out.imbue(std::wcout.getloc());
  out.flags(std::wcout.flags());
  out.precision(std::wcout.precision());
  const std::streamsize width = std::wcout.width();
  if (width > 0) {
    out.width(width);
    out.fill(std::wcout.fill());
  }
  insertLine(out, weight, height, age, adc, sex);
  // A string buffer turns a failed allocation into badbit and a cut line.
  if (!out) throw std::bad_alloc();
  return out.str();
}

// The bytes glibc's wide stdout would write: wcrtomb in the C library's current LC_CTYPE,
// ending in the initial shift state. False if a character has no encoding there.
bool encodeLine(const std::wstring& line, std::string& bytes) {
  std::mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (const wchar_t c : line) {
    const std::size_t n = std::wcrtomb(buffer, c, &state);
    if (n == static_cast<std::size_t>(-1)) return false;
    bytes.append(buffer, n);
  }
  const std::size_t end = std::wcrtomb(buffer, L'\0', &state);
  if (end == static_cast<std::size_t>(-1)) return false;
  bytes.append(buffer, end - 1);  // the shift sequence, without the terminator
  return true;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes the line as bytes to stdout's descriptor if the insertions would orient stdout;
// false if they must be done instead. Ends as the insertions end: the width reset, badbit (and
// the exception the host's mask asks for) when the write fails.
bool writeLineAsBytes(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                      std::int32_t sex) {
  if (!std::wcout.good() || !wcoutWouldOrientStdout()) return false;
  std::string bytes;
  if (!encodeLine(composeLine(weight, height, age, adc, sex), bytes)) return false;
  if (std::wostream* tied = std::wcout.tie()) tied->flush();  // as the insertion's sentry does
  // Under stdout's lock, so no other thread's stdio output comes between the check and the
  // write, and concurrent lines stay whole.
  flockfile(stdout);
  const bool unoriented = std::fwide(stdout, 0) == 0;
  const bool written = unoriented && writeAll(fileno(stdout), bytes.data(), bytes.size());
  funlockfile(stdout);
  if (!unoriented) return false;
  // Written only when it changes, so that concurrent rejected calls do not race on it.
  if (std::wcout.width() != 0) std::wcout.width(0);
  if (!written) std::wcout.setstate(std::ios_base::badbit);
  return true;
}

#endif  // CORVANE_DIAGNOSTIC_BYTES

}  // namespace

void writeDiagnosticLine(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                         std::int32_t sex) {
#if defined(CORVANE_DIAGNOSTIC_BYTES)
  if (writeLineAsBytes(weight, height, age, adc, sex)) return;
#endif
  insertLine(std::wcout, weight, height, age, adc, sex);
}

}  // namespace corvane
