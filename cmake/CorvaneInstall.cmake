# SPDX-License-Identifier: MIT
# CorvaneInstall.cmake - install rules, the CMake package and corvane.pc (debian/ packages them).
#
# Three components: Runtime is what a program that uses the library needs at run time (the
# shared library with its versioned name; the corvane tool and its man page install into it
# too, and the tool needs CRuntime as well), CRuntime the same for the C interface library
# (one component per SONAME, so one package each), Development what building against either
# needs (headers, linker names, CMake package, .pc files).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CORVANE_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Corvane")

install(TARGETS Corvane EXPORT CorvaneTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
# The C library has its own run-time component, CRuntime: a program written against it needs
# neither the C++ library nor its runtime.
install(TARGETS corvane_c EXPORT CorvaneTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT CRuntime
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT CRuntime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(FILES include/corvane.h include/corvane_c.h
              "${CMAKE_CURRENT_BINARY_DIR}/include/corvane_version.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT Development)

install(EXPORT CorvaneTargets NAMESPACE Corvane:: DESTINATION "${CORVANE_CMAKE_DIR}"
  COMPONENT Development)
configure_package_config_file(cmake/CorvaneConfig.cmake.in CorvaneConfig.cmake
  INSTALL_DESTINATION "${CORVANE_CMAKE_DIR}")
write_basic_package_version_file(CorvaneConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/CorvaneConfig.cmake"
              "${CMAKE_CURRENT_BINARY_DIR}/CorvaneConfigVersion.cmake"
  DESTINATION "${CORVANE_CMAKE_DIR}" COMPONENT Development)

# corvane.pc finds the prefix from its own folder, so the installed tree can move and a
# multiarch libdir (lib/x86_64-linux-gnu) needs no special case. Absolute dirs stay absolute,
# and so does everything under the prefix /usr, a distribution's: pkg-config leaves out
# -I/usr/include, but not a path such as /usr/lib/x86_64-linux-gnu/pkgconfig/../../../include.
set(CORVANE_PC_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
  set(CORVANE_PC_PREFIX "/usr")
  set(CORVANE_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
elseif(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(CORVANE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(CORVANE_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH to_prefix "/prefix/${CORVANE_PC_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  set(CORVANE_PC_PREFIX "\${pcfiledir}/${to_prefix}")
  set(CORVANE_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(CORVANE_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  set(CORVANE_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/corvane.pc.in corvane.pc @ONLY)
configure_file(cmake/corvane-c.pc.in corvane-c.pc @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/corvane.pc" "${CMAKE_CURRENT_BINARY_DIR}/corvane-c.pc"
  DESTINATION "${CORVANE_PC_DIR}" COMPONENT Development)
