// SPDX-License-Identifier: MIT
// man_markdown.h - the man page's Markdown read as data: its option and exit status lists, and
// the tables of the tool's guide made from them.
#ifndef CORVANE_CLI_TESTS_MAN_MARKDOWN_H
#define CORVANE_CLI_TESTS_MAN_MARKDOWN_H

#include <string>
#include <vector>

namespace corvane::cli::reference {

// One item of a definition list: "**-w**, **--weight** *KG*" then ":   Body weight ...".
struct Entry {
  std::string term;                // as written
  std::vector<std::string> names;  // "-w", "--weight"; a positional's own name, "FILE"
  std::string value;               // "KG"; "" for a flag or a positional
  bool positional = false;
  std::string definition;  // its lines joined by single spaces
};

// A "##" section of the page (or a "#" one with entries of its own, such as EXIT STATUS).
struct Section {
  std::string chapter;  // the "#" heading it is under: "OPTIONS"
  std::string heading;  // its own: "compute", "Input options of batch and check"
  std::vector<Entry> entries;
};

std::vector<Section> readSections(const std::string& markdown);

// The commands a section of OPTIONS is about: the command names its heading holds, none for
// corvane itself ("Global options").
std::vector<std::string> commandsOf(const Section& section,
                                    const std::vector<std::string>& commands);

// The guide's part made from the page: a table per section of OPTIONS, and one of the exit
// statuses; each between "<!-- begin: NAME -->" and "<!-- end: NAME -->".
std::string optionTables(const std::vector<Section>& sections);
std::string exitStatusTable(const std::vector<Section>& sections);

// guide with what stands between the markers NAME replaced by text; throws std::runtime_error
// when the markers are not there.
std::string replaceBlock(const std::string& guide, const std::string& name,
                         const std::string& text);
// The guide as the page makes it.
std::string guideFrom(const std::string& guide, const std::string& manPage);

}  // namespace corvane::cli::reference

#endif  // CORVANE_CLI_TESTS_MAN_MARKDOWN_H
