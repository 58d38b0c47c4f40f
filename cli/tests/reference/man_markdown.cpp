// SPDX-License-Identifier: MIT
// man_markdown.cpp - a reader of the few Markdown forms the man page uses for its lists.
#include "man_markdown.h"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace corvane::cli::reference {
namespace {

// Strips spaces and tabs only. Text made of nothing else returns early, since substr at npos would
// throw.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A term that is one upper-case italic word is a positional and has no value. In any other term
// the bold names are collected in the order written, so "**-w**, **--weight** *KG*" gives "-w" and
// "--weight", then "KG". An exit status such as "**0**" matches none of the patterns and keeps
// only its term and definition.
Entry entryOf(const std::string& term, const std::string& definition) {
  Entry entry;
  entry.term = term;
  entry.definition = definition;
  static const std::regex positional(R"(^\*([A-Z][A-Z_]*)\*$)");
  static const std::regex name(R"(\*\*(--?[A-Za-z0-9][A-Za-z0-9-]*)\*\*)");
  static const std::regex value(R"( \*([^*]+)\*$)");
  std::smatch match;
  if (std::regex_match(term, match, positional)) {
    entry.positional = true;
    entry.names.push_back(match[1]);
    return entry;
  }
  for (std::sregex_iterator it(term.begin(), term.end(), name), end; it != end; ++it) {
    entry.names.push_back((*it)[1]);
  }
  // The value must be italic and end the term. A bold name at the end cannot match, as a second
  // asterisk follows its first.
  if (std::regex_search(term, match, value)) entry.value = match[1];
  return entry;
}

// A table cell: one line, with the table's own delimiter escaped.
std::string cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    // An unescaped bar would start a new column: "a|b" becomes "a\|b".
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// One pass over the lines. Each heading opens a section, and entries go to the section opened
// last.
std::vector<Section> readSections(const std::string& markdown) {
  std::vector<std::string> lines;
  std::istringstream in(markdown);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<Section> sections;
  std::string chapter;
  bool inCode = false, inComment = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("```", 0) == 0) inCode = !inCode;
    if (line.rfind("<!--", 0) == 0) inComment = true;
    if (inComment) {
      // Tested on the opening line too, so a comment closed on its own line hides just that line.
      inComment = line.find("-->") == std::string::npos;
      continue;
    }
    if (inCode) continue;
    if (line.rfind("# ", 0) == 0) {
      chapter = trimmed(line.substr(2));
      // Opened even when "##" sections follow, so that entries directly under the "#" heading have
      // a place. Under OPTIONS it may stay empty, and optionTables passes over it.
      sections.push_back({chapter, chapter, {}});
      continue;
    }
    if (line.rfind("## ", 0) == 0) {
      sections.push_back({chapter, trimmed(line.substr(3)), {}});
      continue;
    }
    // A term: a line of its own followed by ":   ", the definition, indented lines after it.
    if (sections.empty() || line.empty() || line[0] == ' ' || line[0] == ':' ||
        i + 1 >= lines.size() || lines[i + 1].rfind(":   ", 0) != 0) {
      continue;
    }
    std::string definition = trimmed(lines[i + 1].substr(4));
    std::size_t j = i + 2;
    // A blank line continues the definition only when an indented line comes right after it.
    // "Threads,", "    1 to 1024.", a blank and "    More." give "Threads, 1 to 1024. More."
    for (; j < lines.size(); ++j) {
      if (lines[j].rfind("    ", 0) == 0) {
        definition += " " + trimmed(lines[j]);
      } else if (!lines[j].empty() || j + 1 >= lines.size() || lines[j + 1].rfind("    ", 0) != 0) {
        break;
      }
    }
    sections.back().entries.push_back(entryOf(line, definition));
    // j is the first line not taken; the loop's own increment moves on to it.
    i = j - 1;
  }
  return sections;
}

std::vector<std::string> commandsOf(const Section& section,
                                    const std::vector<std::string>& commands) {
  // Whole words are compared, with case, and found in heading order: "Input options of batch and
  // check" gives batch, then check.
  std::vector<std::string> found;
  std::istringstream words(section.heading);
  for (std::string word; words >> word;) {
    for (const std::string& command : commands) {
      if (word == command) found.push_back(command);
    }
  }
  return found;
}

std::string optionTables(const std::vector<Section>& sections) {
  std::string out;
  for (const Section& section : sections) {
    if (section.chapter != "OPTIONS" || section.entries.empty()) continue;
    out += "\n#### " + section.heading + "\n\n| Option | Meaning |\n|---|---|\n";
    for (const Entry& entry : section.entries) {
      out += "| " + cell(entry.term) + " | " + cell(entry.definition) + " |\n";
    }
  }
  return out + "\n";
}

std::string exitStatusTable(const std::vector<Section>& sections) {
  std::string out = "\n| Exit status | Meaning |\n|---|---|\n";
  for (const Section& section : sections) {
    if (section.chapter != "EXIT STATUS") continue;
    for (const Entry& entry : section.entries) {
      std::string status = entry.term;
      // Removes the bold marks at both ends: "**0**" becomes "0**", then "0".
      status.erase(0, status.find_first_not_of('*'));
      status.erase(status.find_last_not_of('*') + 1);
      out += "| " + status + " | " + cell(entry.definition) + " |\n";
    }
  }
  return out + "\n";
}

std::string replaceBlock(const std::string& guide, const std::string& name,
                         const std::string& text) {
  const std::string begin = "<!-- begin: " + name + " -->";
  const std::string end = "<!-- end: " + name + " -->";
  const std::size_t from = guide.find(begin);
  const std::size_t to = guide.find(end);
  if (from == std::string::npos || to == std::string::npos || to < from) {
    throw std::runtime_error("the guide lacks the markers " + begin + " and " + end);
  }
  // Both markers stay in the result, so the block can be replaced again on the next run.
  return guide.substr(0, from + begin.size()) + "\n" + text + guide.substr(to);
}

// The second replacement searches the result of the first, because a new options table shifts the
// later offsets. With current tables the result equals guide, which guide_tables relies on to
// leave the file unwritten.
std::string guideFrom(const std::string& guide, const std::string& manPage) {
  const std::vector<Section> sections = readSections(manPage);
  return replaceBlock(replaceBlock(guide, "options", optionTables(sections)), "exit statuses",
                      exitStatusTable(sections));
}

}  // namespace corvane::cli::reference
