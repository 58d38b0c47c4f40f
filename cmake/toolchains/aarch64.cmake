# SPDX-License-Identifier: MIT
# aarch64.cmake - 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; tests run under qemu-user.
# g++ contracts a * b + c into fmadd on this target even in ISO mode, so this build is the one
# that proves -ffp-contract=off reaches every model source.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
