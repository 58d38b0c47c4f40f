// SPDX-License-Identifier: MIT
// usage.cpp - the command line read again after CLI11 refused it, to name what it could not
// take in the order a user typed it, with the name most likely meant.
#include "usage.h"

#include <CLI/CLI.hpp>

#include "messages.h"
#include "suggestions.h"

namespace corvane::cli {
namespace {

// A flag expects no items, so its maximum is 0. firstUnknownArgument uses this to decide whether
// the argument after an option belongs to that option or has to be judged on its own.
bool takesValue(const CLI::Option* option) { return option->get_items_expected_max() > 0; }

// "-5" and "-.5" are values: CLI11 reads them so while no option is named by a digit.
bool looksLikeNumber(const std::string& argument) {
  // Only the first two characters count, so "-5kg" passes as well. A lone "-" does not, but
  // firstUnknownArgument treats it as a plain word anyway because it is too short to be an option.
  return argument.size() > 1 && argument[0] == '-' &&
         ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.');
}

// The filter that accepts everything makes CLI11 return the commands that are defined. Called
// without a filter, get_subcommands gives those that were parsed, which is what describeParseError
// needs.
std::vector<const CLI::App*> commandsOf(const CLI::App& root) {
  return root.get_subcommands([](const CLI::App*) { return true; });
}

// An exact, case-sensitive match. The caller turns nullptr into unknownCommand's message.
const CLI::App* findCommand(const CLI::App& root, const std::string& name) {
  for (const CLI::App* command : commandsOf(root)) {
    if (command->get_name() == name) return command;
  }
  return nullptr;
}

std::size_t positionalCount(const CLI::App& app) {
  return app.get_options([](const CLI::Option* option) { return option->get_positional(); }).size();
}

// The app must have a positional, since front() of an empty vector is undefined.
// firstUnknownArgument checks positionalCount first.
const CLI::Option* firstPositional(const CLI::App& app) {
  return app.get_options([](const CLI::Option* option) { return option->get_positional(); })
      .front();
}

// "--weight", or "-x" for an option with no long name.
std::string mainName(const CLI::Option* option) {
  // The option needs a long or a short name. One that is purely positional has neither, so
  // describeParseError tests get_positional before coming here.
  if (!option->get_lnames().empty()) return "--" + option->get_lnames().front();
  return "-" + option->get_snames().front();
}

// CLI11 keeps these names without their dashes, so callers strip the dashes from what was typed
// and put "--" back in front of a suggestion.
std::vector<std::string> longNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back(name);
  }
  return names;
}

// Joins the names as prose: three commands a, b and c give "a, b or c".
std::string commandList(const CLI::App& root) {
  std::string list;
  const std::vector<const CLI::App*> commands = commandsOf(root);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) list += i + 1 == commands.size() ? " or " : ", ";
    list += commands[i]->get_name();
  }
  return list;
}

std::string whereListed(const CLI::App& root, const CLI::App& current) {
  if (&current == &root) return " (corvane --help lists the options)";
  return " (corvane help " + current.get_name() + " lists its options)";
}

// Exact matches elsewhere come first, as an option in the wrong place is a surer guess than a
// similar spelling: the root's options, then the other commands', and then near names within the
// current command. The argument typed comes without any "=value".
std::string unknownOption(const CLI::App& root, const CLI::App& current, const std::string& typed) {
  const std::string text = "unknown option " + printable(typed);
  if (&current != &root) {
    if (const CLI::Option* option = root.get_option_no_throw(typed)) {
      return printable(typed) + " goes before the command: corvane " + mainName(option) +
             (takesValue(option) ? " " + option->get_type_name() : "") + " " + current.get_name() +
             " ...";
    }
    for (const CLI::App* other : commandsOf(root)) {
      if (other != &current && other->get_option_no_throw(typed) != nullptr) {
        return text + ": it is an option of " + other->get_name() + ", not of " +
               current.get_name() + whereListed(root, current);
      }
    }
  }
  // The name of an argument such as "--=5" is a bare "--", which has no letters to compare, so it
  // does not count as long.
  const bool isLong = typed.size() > 2 && typed[1] == '-';
  if (isLong) {
    const std::string near = nearest(typed.substr(2), longNames(current));
    if (!near.empty()) return text + "; did you mean --" + near + "?";
  } else if (typed.size() == 2) {
    // A short option in the wrong case: -W for -w.
    const char c = typed[1];
    // 'W' becomes 'W' - 'A' + 'a' = 'w'. Anything but an ASCII letter stays as it is, and the test
    // below then suggests nothing.
    const char flipped = static_cast<char>(c >= 'a' && c <= 'z'   ? c - 'a' + 'A'
                                           : c >= 'A' && c <= 'Z' ? c - 'A' + 'a'
                                                                  : c);
    if (flipped != c && current.get_option_no_throw(std::string("-") + flipped) != nullptr) {
      return text + "; did you mean -" + std::string(1, flipped) + "?";
    }
  } else {
    // A long name after one dash: -weight, -wieght.
    const std::string near = nearest(typed.substr(1), longNames(current));
    if (!near.empty()) return text + "; did you mean --" + near + "?";
  }
  return text + whereListed(root, current);
}

// Shows the option with its type name as a pattern: "--weight" of type KG gives "--weight needs a
// value (--weight KG)".
std::string needsValue(const std::string& typed, const CLI::Option* option) {
  return printable(typed) + " needs a value (" + printable(typed) + " " + option->get_type_name() +
         ")";
}

}  // namespace

// An empty word is shown as a pair of quotes, so that the message still names something.
std::string unknownCommand(const CLI::App& root, const std::string& word) {
  std::vector<std::string> names;
  for (const CLI::App* command : commandsOf(root)) names.push_back(command->get_name());
  const std::string text = "unknown command " + printable(word.empty() ? "\"\"" : word);
  const std::string near = nearest(word, names);
  if (!near.empty()) return text + "; did you mean " + near + "?";
  return text + "; the commands are " + commandList(root) + " (corvane --help)";
}

// Walks the arguments once and returns at the first problem. The current app starts as the root
// and changes once, to the command named by the first plain word; from then on options are looked
// up in that command.
std::string firstUnknownArgument(const CLI::App& root, const std::vector<std::string>& args) {
  const CLI::App* current = &root;
  std::size_t positionals = 0;
  bool onlyPositionals = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!onlyPositionals && a == "--") {
      onlyPositionals = true;
      continue;
    }
    const bool option = !onlyPositionals && a.size() > 1 && a[0] == '-' && !looksLikeNumber(a);
    if (!option) {
      if (current == &root) {
        current = findCommand(root, a);
        if (current == nullptr) return unknownCommand(root, a);
        positionals = 0;
        continue;
      }
      // Each positional is counted as taking one word, so the first word beyond that count is the
      // unexpected one.
      if (positionals < positionalCount(*current)) {
        ++positionals;
        continue;
      }
      return "unexpected argument " + printable(a) + " (" + current->get_name() +
             (positionalCount(*current) == 0
                  ? " takes none besides its options)"
                  : " takes one " + firstPositional(*current)->get_name(true, false) + ")");
    }
    // The value an option takes, unless it is plainly the next option: CLI11 would take
    // "--height" as the weight in --weight --height 175.
    const auto valueFollows = [&](const std::string& typed, const CLI::Option* taker,
                                  std::string& problem) {
      // The next argument counts as an option only if the current command knows it, compared up to
      // any '='. In "--weight --height=175" the weight is missing, while an unknown "--foo" would
      // be taken as the value.
      const bool nextIsOption =
          i + 1 < args.size() && args[i + 1].size() > 2 && args[i + 1].compare(0, 2, "--") == 0 &&
          current->get_option_no_throw(args[i + 1].substr(0, args[i + 1].find('='))) != nullptr;
      if (i + 1 >= args.size() || nextIsOption) {
        problem = needsValue(typed, taker);
        return false;
      }
      // Moves the outer loop past the value, which would otherwise be judged as an argument
      // itself.
      ++i;
      return true;
    };
    std::string problem;
    if (a[1] == '-') {
      const std::string name = a.substr(0, a.find('='));
      const CLI::Option* found = current->get_option_no_throw(name);
      if (found == nullptr) return unknownOption(root, *current, name);
      // Equal sizes mean that no "=value" was attached. valueFollows must stay last in the
      // condition, because it advances i.
      if (takesValue(found) && name.size() == a.size() && !valueFollows(name, found, problem)) {
        return problem;
      }
      continue;
    }
    // A long name after one dash would otherwise read as -w with the value "eight".
    const std::string word = a.substr(1, a.find('=') - 1);
    // "-weight=70" gives the word "weight". A single letter is left to the loop below, and so is a
    // word that is not exactly a long name.
    if (word.size() > 1) {
      for (const std::string& name : longNames(*current)) {
        if (name == word) return unknownOption(root, *current, a.substr(0, a.find('=')));
      }
    }
    // Short options, several flags in one (-qj4), the last perhaps with its value.
    for (std::size_t k = 1; k < a.size(); ++k) {
      const std::string name = std::string("-") + a[k];
      const CLI::Option* found = current->get_option_no_throw(name);
      if (found == nullptr) {
        // If the first letter is unknown the whole word is reported, so that unknownOption can
        // compare it with the long names. A later letter is reported alone, as "-x".
        return unknownOption(root, *current, k == 1 ? a.substr(0, a.find('=')) : name);
      }
      if (!takesValue(found)) continue;
      // An option at the end of the group takes the next argument; otherwise the rest of the group
      // is its value. The break keeps that value from being read as more flags.
      if (k + 1 == a.size() && !valueFollows(name, found, problem)) return problem;
      break;
    }
  }
  return "";
}

std::string describeParseError(const CLI::App& root, const CLI::ParseError& error) {
  // Only a RequiredError is reworded; other parse errors keep the parser's own text.
  if (dynamic_cast<const CLI::RequiredError*>(&error) == nullptr) return error.what();
  const std::vector<CLI::App*> parsed = root.get_subcommands();
  if (parsed.empty()) {
    return "a command is required: " + commandList(root) + " (corvane --help says more)";
  }
  std::vector<std::string> missing;
  for (const CLI::Option* option : parsed.front()->get_options()) {
    // An option that was given has a count above 0. The loop goes on after the first one missing,
    // so the user learns of all of them in one message.
    if (!option->get_required() || option->count() > 0) continue;
    missing.push_back(option->get_positional() ? option->get_name(true, false)
                                               : mainName(option) + " " + option->get_type_name());
  }
  // Something other than an option of this command was required, so the parser's message is the
  // better one.
  if (missing.empty()) return error.what();
  std::string list;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) list += i + 1 == missing.size() ? " and " : ", ";
    list += missing[i];
  }
  return list + (missing.size() == 1 ? " is required" : " are required") + " (corvane help " +
         parsed.front()->get_name() + ")";
}

}  // namespace corvane::cli
