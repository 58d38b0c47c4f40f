# SPDX-License-Identifier: MIT
# check_version.cmake - fails unless the version of project() is the newest section of
# CHANGELOG.md, the newest entry of debian/changelog (the packages' version, without its
# Debian revision) and what `corvane --version` prints, when the tool is given.
#   cmake -DVERSION=1.1.0 -DSOURCE_DIR=<tree> [-DTOOL=<corvane>] -P check_version.cmake
cmake_minimum_required(VERSION 3.25)
set(problems "")

file(STRINGS "${SOURCE_DIR}/CHANGELOG.md" sections REGEX "^## ")
list(GET sections 0 newest)
if(NOT newest MATCHES "^## \\[?([0-9][0-9.]*)\\]?( |$)" OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
  list(APPEND problems "CHANGELOG.md's newest section is \"${newest}\"")
endif()

if(EXISTS "${SOURCE_DIR}/debian/changelog")
  file(STRINGS "${SOURCE_DIR}/debian/changelog" entry LIMIT_COUNT 1)
  if(NOT entry MATCHES "^[a-z0-9.+-]+ \\(([0-9][0-9.]*)-[^)]+\\)" OR
     NOT CMAKE_MATCH_1 STREQUAL VERSION)
    list(APPEND problems "debian/changelog's newest entry is \"${entry}\"")
  endif()
endif()

if(TOOL)
  execute_process(COMMAND "${TOOL}" --version OUTPUT_VARIABLE said RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT said MATCHES "^corvane ${VERSION} ")
    list(APPEND problems "corvane --version says \"${said}\" (status ${status})")
  endif()
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "project() says ${VERSION}, but:\n  ${text}")
endif()
