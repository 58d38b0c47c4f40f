// SPDX-License-Identifier: MIT
// suggestions.cpp - edit distances and the nearest names to a typo.
#include "suggestions.h"

#include <algorithm>

namespace corvane::cli {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isLetter(char c) {
  const char l = lower(c);
  return l >= 'a' && l <= 'z';
}

std::size_t allowedEdits(std::size_t length) {
  if (length <= 3) return 1;
  if (length <= 6) return 2;
  return 3;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// Whether text holds word with no letter on either side: "weight_kg", "Body weight".
bool holdsWord(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (!startsWith(text.substr(at), word)) continue;
    const bool before = at == 0 || !isLetter(text[at - 1]);
    const std::size_t end = at + word.size();
    const bool after = end == text.size() || !isLetter(text[end]);
    if (before && after) return true;
  }
  return false;
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  // Three rows of the optimal string alignment table: the one before the last is needed for
  // a swap of neighbours.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::string nearest(std::string_view word, const std::vector<std::string>& candidates) {
  if (word.empty()) return "";
  const std::string* best = nullptr;
  std::size_t bestDistance = allowedEdits(word.size()) + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = editDistance(word, candidate);
    if (distance < bestDistance) {
      best = &candidate;
      bestDistance = distance;
    }
  }
  if (best != nullptr) return *best;
  if (word.size() < 2) return "";
  for (const std::string& candidate : candidates) {
    if (startsWith(candidate, word)) return candidate;
  }
  return "";
}

std::string nearestColumn(std::string_view name, const std::vector<std::string>& headers) {
  const std::string near = nearest(name, headers);
  // A header that merely begins with the name ("agency" for age) is no sign of it, nor is one
  // that is a short name with another first letter ("page" for age): those are other words.
  const bool sameStart = !near.empty() && lower(near[0]) == lower(name[0]);
  if (!near.empty() && editDistance(name, near) <= allowedEdits(name.size()) &&
      (sameStart || name.size() > 3)) {
    return near;
  }
  for (const std::string& header : headers) {
    if (holdsWord(header, name)) return header;
  }
  return "";
}

std::string shellWord(std::string_view text) {
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '=' ||
           c == '/' || c == ',' || c == ':' || c == '+' || static_cast<unsigned char>(c) >= 0x80;
  });
  if (plain) return std::string(text);
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace corvane::cli
