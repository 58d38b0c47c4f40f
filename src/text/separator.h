// SPDX-License-Identifier: MIT
// separator.h - the decimal separator "%f" uses on the calling thread.
#ifndef CORVANE_TEXT_SEPARATOR_H
#define CORVANE_TEXT_SEPARATOR_H

#include <cstddef>

namespace corvane {

// The decimal separator of the calling thread's numeric locale, as "%f" uses it; it may be
// several bytes (the Arabic decimal separator U+066B is two in UTF-8). nl_langinfo reads the
// thread's locale, unlike the shared buffer localeconv() fills on POSIX systems. The bytes
// belong to the locale: valid while the thread's numeric locale stays in effect.
struct DecimalSeparator {
  const char* bytes;
  std::size_t length;
};
DecimalSeparator decimalSeparator();

// The separator of the "C" locale, whatever the thread's locale is.
constexpr DecimalSeparator kPoint{".", 1};

}  // namespace corvane

#endif  // CORVANE_TEXT_SEPARATOR_H
