// SPDX-License-Identifier: MIT
// header_cxx11.cpp - corvane_c.h compiles as C++11 with -pedantic: its layout checks included.
#include <corvane_c.h>

static_assert(sizeof(corvane_record) == 616, "the record's frozen size");
