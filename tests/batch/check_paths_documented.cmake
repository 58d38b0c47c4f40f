# SPDX-License-Identifier: MIT
# check_paths_documented.cmake - every batch path of the build is in docs/performance.md's table
# and among the names of CORVANE_KERNEL there.
#   cmake -DDOC=docs/performance.md "-DPATHS=avx2;scalar" -P check_paths_documented.cmake
cmake_policy(SET CMP0057 NEW)
file(READ "${DOC}" doc)
if(NOT doc MATCHES "CORVANE_KERNEL=([a-z0-9|]+)")
  message(FATAL_ERROR "${DOC} names no CORVANE_KERNEL values")
endif()
set(names "${CMAKE_MATCH_1}")
string(REPLACE "|" ";" documented "${names}")
foreach(path IN LISTS PATHS)
  if(NOT path IN_LIST documented)
    message(FATAL_ERROR "the path ${path} is not among CORVANE_KERNEL=${names} in ${DOC}")
  endif()
  if(NOT doc MATCHES "\n\\| `${path}` \\|")
    message(FATAL_ERROR "the path ${path} has no row in the table of ${DOC}")
  endif()
endforeach()
