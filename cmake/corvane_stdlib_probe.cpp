// SPDX-License-Identifier: MIT
// corvane_stdlib_probe.cpp - compiled at configure time with the build's own flags: corvane.h
// names the C++ standard library it sees, and the object file carries that name and number as
// "INFO:" strings that CorvaneStdlib.cmake reads back for the version header.
#include "corvane.h"

#define CORVANE_PROBE_DIGIT(n, place) static_cast<char>('0' + ((n) / (place)) % 10)

// External, so that no optimisation drops them from the object.
extern const char corvaneStdlibId[];
extern const char corvaneStdlibName[];
const char corvaneStdlibId[] = {'I', 'N', 'F', 'O', ':', 'i', 'd', '[',
                                CORVANE_PROBE_DIGIT(CORVANE_HOST_STDLIB_ID, 1000),
                                CORVANE_PROBE_DIGIT(CORVANE_HOST_STDLIB_ID, 100),
                                CORVANE_PROBE_DIGIT(CORVANE_HOST_STDLIB_ID, 10),
                                CORVANE_PROBE_DIGIT(CORVANE_HOST_STDLIB_ID, 1), ']', '\0'};
const char corvaneStdlibName[] = "INFO:name[" CORVANE_HOST_STDLIB "]";
