// SPDX-License-Identifier: MIT
// main.cpp - the corvane program: the process's streams and arguments, then the command line.
#include "command_line.h"
#include "platform.h"

int main(int argc, char** argv) {
  using namespace corvane::cli;
  platform::prepareProcess();
  return runCommandLine(platform::arguments(argc, argv));
}
