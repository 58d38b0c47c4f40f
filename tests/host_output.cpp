// SPDX-License-Identifier: MIT
// host_output.cpp - a host whose narrow standard output must survive a rejected call.
// CTest reads this process's real stdout: a redirected rdbuf would hide the orientation fault.
#include <corvane.h>

#include <cstdio>
#include <iostream>
#include <memory>

int main() {
  std::unique_ptr<BodyfatResults> rejected(getBodyfatResults(0, 170, 30, 500, 1));
  std::printf("host printf\n");
  std::fflush(stdout);
  std::cout << "host cout" << std::endl;
  return rejected->sex == 0 ? 0 : 1;
}
