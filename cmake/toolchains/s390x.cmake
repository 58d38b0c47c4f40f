# SPDX-License-Identifier: MIT
# s390x.cmake - 64-bit IBM Z Linux with Debian's g++-s390x-linux-gnu, the big-endian target:
# the text writer's register stores swap their bytes there. Tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# The C library's locale archive is in the build machine's byte order, which s390x's glibc
# cannot read: the tests' locales are made big-endian into CORVANE_LOCPATH
# (ci/jobs/31-big-endian.sh: localedef --big-endian --no-archive) and found through LOCPATH.
set(CORVANE_LOCPATH "" CACHE PATH "Big-endian locales the tests read (LOCPATH)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVANE_LOCPATH)
if(CORVANE_LOCPATH)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      qemu-s390x -L ${CMAKE_FIND_ROOT_PATH} -E LOCPATH=${CORVANE_LOCPATH})
endif()
