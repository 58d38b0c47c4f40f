# SPDX-License-Identifier: MIT
# CorvaneInstall.cmake - install rules, the CMake package, corvane.pc and the Debian packages.
#
# Three components: Runtime is what a program that uses the library needs at run time (the
# shared library with its versioned name; the corvane tool and its man page install into it
# too), CRuntime the same for the C interface library (one component per SONAME, so one
# package each), Development what building against either needs (headers, linker names, CMake
# package, .pc files).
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
# multiarch libdir (lib/x86_64-linux-gnu) needs no special case. Absolute dirs stay absolute.
set(CORVANE_PC_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(CORVANE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(CORVANE_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH to_prefix "/prefix/${CORVANE_PC_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  set(CORVANE_PC_PREFIX "\${pcfiledir}/${to_prefix}")
  set(CORVANE_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(CORVANE_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(CORVANE_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/corvane.pc.in corvane.pc @ONLY)
configure_file(cmake/corvane-c.pc.in corvane-c.pc @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/corvane.pc" "${CMAKE_CURRENT_BINARY_DIR}/corvane-c.pc"
  DESTINATION "${CORVANE_PC_DIR}" COMPONENT Development)

# Packages belong to the top-level project; a parent project that adds Corvane makes its own.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

# Debian packages: libcorvane1 (Runtime) and libcorvane-dev (Development, which depends on
# exactly the same version of libcorvane1). Elsewhere an archive of the same two components.
# CPack puts the project description above each as the packages' one-line summary.
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Corvane developers <dev@corvane.invalid>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_COMPONENTS_ALL Runtime CRuntime Development)
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "Corvane library")
set(CPACK_COMPONENT_CRUNTIME_DISPLAY_NAME "Corvane C interface library")
set(CPACK_COMPONENT_DEVELOPMENT_DISPLAY_NAME "Corvane development files")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime CRuntime)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "libcorvane${PROJECT_VERSION_MAJOR}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_CRUNTIME_PACKAGE_NAME "libcorvane-c${PROJECT_VERSION_MAJOR}")
set(CPACK_DEBIAN_CRUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcorvane-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "\
Corvane turns weight, height, age, impedance count and sex into sixteen display-ready
body-composition results. This package holds the shared library, and the corvane
command-line tool where it is built.")
set(CPACK_COMPONENT_CRUNTIME_DESCRIPTION "\
Corvane turns weight, height, age, impedance count and sex into sixteen display-ready
body-composition results. This package holds the C interface library, which any
language can call and which needs no C++ runtime.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "\
Development files for programs that use the Corvane library or its C interface: the
headers, the CMake package (find_package(Corvane), target Corvane::C for the C interface)
and the pkg-config files (corvane.pc, corvane-c.pc).")
# The shlibs file lets packages built against libcorvane1 get their Depends from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
find_program(CORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(CORVANE_DPKG_SHLIBDEPS)
if(CORVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The tool needs libCorvane from its own package, which is not installed yet.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "./usr/${CMAKE_INSTALL_LIBDIR}")
endif()

find_program(CORVANE_DPKG_DEB dpkg-deb)
mark_as_advanced(CORVANE_DPKG_DEB)
if(NOT DEFINED CPACK_GENERATOR)
  if(CORVANE_DPKG_DEB)
    set(CPACK_GENERATOR DEB)
  elseif(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  else()
    set(CPACK_GENERATOR TGZ)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  endif()
endif()
include(CPack)
