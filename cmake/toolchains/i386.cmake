# SPDX-License-Identifier: MIT
# i386.cmake - 32-bit x86 Linux with Debian's g++-i686-linux-gnu, whose default arithmetic is x87
# (FLT_EVAL_METHOD 2): the library's targets add -msse2 -mfpmath=sse, and the model refuses to
# compile without them. The kernel runs the tests natively through the cross sysroot's loader;
# set CORVANE_I386_QEMU=ON to run them under qemu-i386 instead (a kernel without ia32 support).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
option(CORVANE_I386_QEMU "Run the i386 tests under qemu-i386 rather than natively" OFF)
if(NOT CORVANE_I386_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
