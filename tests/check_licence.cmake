# SPDX-License-Identifier: MIT
# check_licence.cmake - fails naming every source file whose first two lines carry no
# "SPDX-License-Identifier: MIT" (the second line after a #! line). Source files are code,
# build, shell and web files, templates (.in) and scripts; data, JSON and Markdown are not.
# The tracked files when the tree is a git checkout, else every file outside build folders.
#   cmake -DSOURCE_DIR=<tree> -P check_licence.cmake
cmake_minimum_required(VERSION 3.25)
set(source_pattern
  "(^|/)CMakeLists\\.txt$|\\.(c|h|cc|cpp|hpp|cmake|sh|py|pyi|js|mjs|cjs|ts|mts|html|css|in|map|java|kt|properties)$|(^|/)pom\\.xml$|^debian/rules$")

find_program(GIT git)
set(status 1)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" ls-files
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
endif()
if(status EQUAL 0)
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" files "${listing}")
else()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
  # Build trees, package staging and installed dependencies hold generated files.
  list(FILTER files EXCLUDE REGEX
    "^(build|obj-)[^/]*/|^debian/[^/]+/|(^|/)(\\.git|node_modules|__pycache__)/")
endif()

set(missing "")
set(checked 0)
foreach(file IN LISTS files)
  if(file STREQUAL "" OR NOT EXISTS "${SOURCE_DIR}/${file}")
    continue()
  endif()
  file(READ "${SOURCE_DIR}/${file}" head LIMIT 400)
  if(NOT file MATCHES "${source_pattern}" AND NOT head MATCHES "^#!")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  if(NOT head MATCHES "^([^\n]*\n)?[^\n]*SPDX-License-Identifier: MIT")
    list(APPEND missing "${file}")
  endif()
endforeach()

if(missing)
  list(JOIN missing "\n  " names)
  message(FATAL_ERROR "no SPDX-License-Identifier: MIT line at the top of:\n  ${names}")
endif()
message(STATUS "${checked} source files carry the licence line")
