# SPDX-License-Identifier: MIT
# armhf-libcxx.cmake - 32-bit ARM Linux (hard float, VFPv3-D16) with clang++ and libc++, the
# string layout of Android's armeabi-v7a (10 bytes inline); tests run under qemu-user.
#
# clang targets arm-linux-gnueabihf with the C library and start files of Debian's
# g++-arm-linux-gnueabihf. Debian's armhf libc++ packages cannot be installed beside the amd64
# ones (both put their libraries in /usr/lib/llvm-14/lib), so they are unpacked into
# CORVANE_LIBCXX_ROOT (ci/libcxx-armhf-root.sh does it); the headers are the same files as the
# installed amd64 ones and are used from there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET arm-linux-gnueabihf)
set(CMAKE_CXX_COMPILER_TARGET arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)

set(CORVANE_LIBCXX_ROOT "" CACHE PATH "Debian's armhf libc++ packages, unpacked")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVANE_LIBCXX_ROOT)
set(corvane_libcxx_lib "${CORVANE_LIBCXX_ROOT}/usr/lib/llvm-14/lib")
if(NOT EXISTS "${corvane_libcxx_lib}/libc++.so.1")
  message(FATAL_ERROR "no armhf libc++ in CORVANE_LIBCXX_ROOT (${CORVANE_LIBCXX_ROOT}): "
                      "run ci/libcxx-armhf-root.sh DIRECTORY")
endif()

# clang 14 turns -fno-unsafe-math-optimizations (one of the library's rules) into strict
# floating-point exception semantics, which it does not support on 32-bit ARM and says so on
# every file; the library never reads the exception flags, so the warning is noise here.
set(corvane_arm_flags
    "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard -Wno-unsupported-floating-point-opt")
set(CMAKE_C_FLAGS_INIT "${corvane_arm_flags}")
set(CMAKE_CXX_FLAGS_INIT "${corvane_arm_flags} -stdlib=libc++")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-L${corvane_libcxx_lib}")
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR
    qemu-arm -L ${CMAKE_FIND_ROOT_PATH} -E LD_LIBRARY_PATH=${corvane_libcxx_lib})
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
