// SPDX-License-Identifier: MIT
// guide_tables.cpp - writes the option and exit status tables of the tool's guide from the man
// page: guide_tables MAN_PAGE.md GUIDE.md (the target corvane_guide runs it).
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "man_markdown.h"

namespace {

std::string readAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: guide_tables MAN_PAGE.md GUIDE.md\n";
    return 64;
  }
  try {
    const std::string guide = readAll(argv[2]);
    const std::string made = corvane::cli::reference::guideFrom(guide, readAll(argv[1]));
    if (made == guide) return 0;
    std::ofstream out(argv[2], std::ios::binary);
    out << made;
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    std::cout << "guide_tables: " << argv[2] << " updated from " << argv[1] << "\n";
  } catch (const std::exception& error) {
    std::cerr << "guide_tables: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
