// SPDX-License-Identifier: MIT
// reference_test.cpp - the man page, the guide's tables and the bash completion hold the
// parser's commands and options: every one of them, and none it does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "man_markdown.h"

namespace corvane::cli::reference {
namespace {

std::string readAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An option as both sides can write it: "-w, --weight KG", "FILE".
std::string signature(const std::vector<std::string>& names, const std::string& value) {
  std::vector<std::string> sorted = names;
  // Short names first, as both the help and the page list them.
  std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return a.size() < 3 && b.size() >= 3;
  });
  std::string text;
  for (const std::string& name : sorted) text += (text.empty() ? "" : ", ") + name;
  return value.empty() ? text : text + " " + value;
}

// The names the page and the guide give that are not the tool's: the typo their example
// corrects, pkg-config's options.
const char* const kOtherNames[] = {"--wieght", "--cflags", "--libs"};

bool isHelpFlag(const OptionReference& option) {
  return std::find(option.names.begin(), option.names.end(), "--help") != option.names.end();
}

std::vector<std::string> commandNames(const std::vector<CommandReference>& parser) {
  std::vector<std::string> names;
  for (const CommandReference& command : parser) {
    if (!command.name.empty()) names.push_back(command.name);
  }
  return names;
}

std::string label(const std::string& command) {
  return command.empty() ? "corvane itself" : command;
}

TEST(Reference, TheManPageListsEveryOptionOfEveryCommandAndNoOther) {
  const std::vector<CommandReference> parser = commandLineReference();
  const std::vector<Section> sections = readSections(readAll(CORVANE_MAN_PAGE_SOURCE));
  const std::vector<std::string> commands = commandNames(parser);
  for (const CommandReference& command : parser) {
    std::multiset<std::string> documented;
    for (const Section& section : sections) {
      if (section.chapter != "OPTIONS") continue;
      const std::vector<std::string> of = commandsOf(section, commands);
      const bool about = command.name.empty()
                             ? of.empty()
                             : std::find(of.begin(), of.end(), command.name) != of.end();
      if (!about) continue;
      for (const Entry& entry : section.entries) {
        documented.insert(signature(entry.names, entry.value));
      }
    }
    std::multiset<std::string> defined;
    for (const OptionReference& option : command.options) {
      // Every command's -h, --help is the one the global options describe.
      if (!command.name.empty() && isHelpFlag(option)) continue;
      defined.insert(signature(option.names, option.value));
    }
    for (const std::string& option : defined) {
      EXPECT_EQ(documented.count(option), 1u)
          << "the man page lists " << label(command.name) << "'s " << option << " "
          << documented.count(option) << " times";
    }
    for (const std::string& option : documented) {
      EXPECT_EQ(defined.count(option), 1u)
          << "the man page lists " << option << " for " << label(command.name)
          << ", which the parser does not define";
    }
  }
}

// Synopsis, prose and examples name only options that exist.
TEST(Reference, EveryOptionTheManPageNamesExists) {
  std::set<std::string> longNames;
  for (const CommandReference& command : commandLineReference()) {
    for (const OptionReference& option : command.options) {
      for (const std::string& name : option.names) longNames.insert(name);
    }
  }
  for (const char* other : kOtherNames) longNames.insert(other);
  std::string page = readAll(CORVANE_MAN_PAGE_SOURCE);
  for (std::size_t at; (at = page.find("<!--")) != std::string::npos;) {
    page.erase(at, page.find("-->", at) + 3 - at);
  }
  static const std::regex optionName(R"((^|[^A-Za-z0-9-])(--[a-z][a-z-]*[a-z]))");
  std::size_t named = 0;
  for (std::sregex_iterator it(page.begin(), page.end(), optionName), end; it != end; ++it) {
    ++named;
    EXPECT_EQ(longNames.count((*it)[2]), 1u)
        << "the man page names " << (*it)[2] << ", which no command has";
  }
  EXPECT_GT(named, 20u);
}

// The guide's tables are the page's, as corvane_guide writes them; and its examples name
// only options that exist.
TEST(Reference, TheGuideHoldsTheManPagesTables) {
  const std::string guide = readAll(CORVANE_GUIDE);
  const std::string made = guideFrom(guide, readAll(CORVANE_MAN_PAGE_SOURCE));
  EXPECT_TRUE(made == guide)
      << "docs/guide.md's tables differ from cli/corvane.1.md's lists: edit the man page, then "
         "run cmake --build BUILD --target corvane_guide";

  std::set<std::string> longNames;
  for (const CommandReference& command : commandLineReference()) {
    for (const OptionReference& option : command.options) {
      for (const std::string& name : option.names) longNames.insert(name);
    }
  }
  for (const char* other : kOtherNames) longNames.insert(other);
  // The options of each corvane command line the guide shows, in code or in prose.
  static const std::regex commandLine(R"(corvane( [^`#\n|]*))");
  static const std::regex optionName(R"((^|[^A-Za-z0-9-])(--[a-z][a-z-]*[a-z]))");
  std::size_t named = 0;
  for (std::sregex_iterator line(guide.begin(), guide.end(), commandLine), end; line != end;
       ++line) {
    const std::string text = (*line)[1];
    for (std::sregex_iterator it(text.begin(), text.end(), optionName); it != end; ++it) {
      ++named;
      EXPECT_EQ(longNames.count((*it)[2]), 1u)
          << "the guide's \"corvane" << text << "\" names " << (*it)[2] << ", which no command has";
    }
  }
  EXPECT_GT(named, 10u);
}

// The completion offers each command's long options, and the commands themselves.
TEST(Reference, TheCompletionOffersTheParsersOptions) {
  const std::string completion = readAll(CORVANE_COMPLETION);
  const std::vector<CommandReference> parser = commandLineReference();
  for (const CommandReference& command : parser) {
    std::set<std::string> defined;
    for (const OptionReference& option : command.options) {
      for (const std::string& name : option.names) {
        if (name.rfind("--", 0) == 0) defined.insert(name);
      }
    }
    // compute) options="--weight ..." ;;  or, for corvane itself, the list after "-*" ]].
    const std::regex list(
        command.name.empty()
            ? std::string(R"re(\$cur == -\* \]\]; then\s+COMPREPLY=\(\$\(compgen -W "([^"]*)")re")
            : R"(\n\s*)" + command.name + R"re(\)\s*options="([^"]*)")re");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(completion, match, list)) << label(command.name);
    std::set<std::string> offered;
    std::istringstream words(match[1].str());
    for (std::string word; words >> word;) offered.insert(word);
    EXPECT_EQ(offered, defined) << "the completion's options of " << label(command.name);
  }
  const std::regex commands(R"re(COMPREPLY=\(\$\(compgen -W "(compute[^"]*)")re");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(completion, match, commands));
  std::vector<std::string> offered;
  std::istringstream words(match[1].str());
  for (std::string word; words >> word;) offered.push_back(word);
  EXPECT_EQ(offered, commandNames(parser));
}

// Not vacuous: a page with an option missing and a stale one is caught.
TEST(Reference, TheReaderSeesAMissingAndAStaleOption) {
  const std::vector<Section> sections = readSections(
      "# OPTIONS\n\n## batch\n\n*FILE*\n:   The input.\n\n**-j**, **--jobs** *N*\n:   Threads,\n"
      "    1 to 1024.\n\n    More.\n\n**--old**\n:   Gone.\n\n# EXIT STATUS\n\n**0**\n:   Fine.\n");
  ASSERT_EQ(sections.size(), 3u);
  ASSERT_EQ(sections[1].entries.size(), 3u);
  EXPECT_TRUE(sections[1].entries[0].positional);
  EXPECT_EQ(signature(sections[1].entries[1].names, sections[1].entries[1].value), "-j, --jobs N");
  EXPECT_EQ(sections[1].entries[1].definition, "Threads, 1 to 1024. More.");
  EXPECT_EQ(signature(sections[1].entries[2].names, sections[1].entries[2].value), "--old");
  EXPECT_EQ(commandsOf(sections[1], {"batch", "check"}), std::vector<std::string>{"batch"});
  EXPECT_EQ(exitStatusTable(sections), "\n| Exit status | Meaning |\n|---|---|\n| 0 | Fine. |\n\n");
}

}  // namespace
}  // namespace corvane::cli::reference
