// SPDX-License-Identifier: MIT
// suggestions.h - the nearest valid name to a mistyped one, for "did you mean ...?".
#ifndef CORVANE_CLI_SUGGESTIONS_H
#define CORVANE_CLI_SUGGESTIONS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::cli {

// The edits (insertion, deletion, substitution, or two neighbours swapped) that turn a into b,
// ignoring ASCII case: "wieght" is one from "weight", as typing slips usually are.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidate a mistyped word most likely meant: the nearest within a few edits (one for a
// word of up to three letters, two up to six, three beyond), else the first that begins with
// the word ("num" for "numbers"); "" when none is near. Ties go to the earlier candidate.
std::string nearest(std::string_view word, const std::vector<std::string>& candidates);

// The column of a header that most likely holds the input called name: the nearest within a
// few edits ("weigth"; for a name of three letters one with its first letter, "Sexe" but not
// "page"), or one that holds the name as a word of its own ("weight_kg", "Body weight"); ""
// when none does.
std::string nearestColumn(std::string_view name, const std::vector<std::string>& headers);

// An argument quoted for a POSIX shell when it needs to be: weight='Body weight'.
std::string shellWord(std::string_view text);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_SUGGESTIONS_H
