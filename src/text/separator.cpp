// SPDX-License-Identifier: MIT
// separator.cpp - reads the thread's decimal separator.
#include "text/separator.h"

#include <cstring>

#if defined(_WIN32)
#include <clocale>
#else
#include <langinfo.h>
#endif

namespace corvane {

DecimalSeparator decimalSeparator() {
#if defined(_WIN32)
  const char* bytes = std::localeconv()->decimal_point;
#else
  const char* bytes = nl_langinfo(RADIXCHAR);
#endif
  // One byte in nearly every locale: strlen only for the others.
  if (bytes[0] != '\0' && bytes[1] == '\0') return {bytes, 1};
  return {bytes, std::strlen(bytes)};
}

}  // namespace corvane
