// SPDX-License-Identifier: MIT
// shortest.h - the shortest text that reads back as a given double, for naming a rejected
// weight: the form std::to_chars gives ("70", "0.1", "1e-05", "1e+300", "-0", "inf", "nan"),
// made with the C library alone, so the C front end needs no C++ runtime.
#ifndef CORVANE_TEXT_SHORTEST_H
#define CORVANE_TEXT_SHORTEST_H

#include <cstddef>

namespace corvane {

// The longest text: a sign, 17 digits, a point and "e-308" fit, and so does the fixed form of
// every double whose fixed form is the shorter.
constexpr std::size_t kShortestSize = 32;

// Writes the text and its NUL into out (kShortestSize bytes) and returns its length. The
// decimal separator is always "."; the locale in effect does not change a byte.
std::size_t shortestText(double value, char* out);

}  // namespace corvane

#endif  // CORVANE_TEXT_SHORTEST_H
