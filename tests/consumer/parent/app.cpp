// SPDX-License-Identifier: MIT
// app.cpp - a C++11 program of the parent project: the public header must need no more.
#include <corvane.h>

#include <cstdio>
#include <memory>

static_assert(__cplusplus == 201103L, "the parent project compiles as C++11");

int main() {
  std::unique_ptr<BodyfatResults> r(getBodyfatResults(70.0, 175, 30, 500, 1));
  std::printf("bmi %s\nfat %% %s\n", r->bmi.c_str(), r->fatPercent.c_str());
  return r->sex == 1 ? 0 : 1;
}
