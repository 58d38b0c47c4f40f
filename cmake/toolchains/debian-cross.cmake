# SPDX-License-Identifier: MIT
# debian-cross.cmake - the part every Debian Linux cross toolchain file shares: search the
# target's sysroot only (so the host's GoogleTest package is never picked up and the in-tree
# source copy is built instead), and run target programs under qemu-user with that sysroot.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(qemu qemu-arm)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(qemu qemu-i386)
  else()
    set(qemu qemu-${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L ${CMAKE_FIND_ROOT_PATH})
endif()
