# SPDX-License-Identifier: MIT
# consumer.cmake - one step of the consumer tests, chosen by STEP; run with cmake -P.
cmake_minimum_required(VERSION 3.25)

set(examples_build "${WORK}/examples")
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")  # empty in a build without a build type
endif()
set(measurement 70 175 30 500 1)
# What the hosts print for that measurement, with the text forms of the default locale.
set(expected_output "bmi 22\\.800000\nfat % 17\\.700000\n")

if(CMAKE_HOST_WIN32)
  set(runtime_dir "${PREFIX}/${BINDIR}")
  set(runtime_env "PATH=${runtime_dir};$ENV{PATH}")
elseif(CMAKE_HOST_APPLE)
  set(runtime_dir "${PREFIX}/${LIBDIR}")
  set(runtime_env "DYLD_LIBRARY_PATH=${runtime_dir}")
else()
  set(runtime_dir "${PREFIX}/${LIBDIR}")
  set(runtime_env "LD_LIBRARY_PATH=${runtime_dir}")
endif()

# Runs a command, fails the test unless it succeeds; its output goes to the named variable,
# its standard error to <name>_err.
function(run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${out_var}_err "${err}" PARENT_SCOPE)
endfunction()

function(expect_output what output)
  if(NOT output MATCHES "^${expected_output}")
    message(FATAL_ERROR "${what} printed:\n${output}")
  endif()
  message(STATUS "${what}: ok")
endfunction()

function(find_executable out_var name)
  set(path "${examples_build}/${name}${CMAKE_EXECUTABLE_SUFFIX}")
  if(MULTI_CONFIG)
    set(path "${examples_build}/${CONFIG}/${name}${CMAKE_EXECUTABLE_SUFFIX}")
  endif()
  if(CMAKE_HOST_WIN32 AND NOT path MATCHES "\\.exe$")
    string(APPEND path ".exe")
  endif()
  set(${out_var} "${path}" PARENT_SCOPE)
endfunction()

# Builds examples/<source> with the flags pkg-config gives for package, and runs it.
function(pkg_config_host package compiler source standard)
  run(pc_version "${PKG_CONFIG}" --modversion ${package})
  string(STRIP "${pc_version}" pc_version)
  if(NOT pc_version STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config says ${package} is version ${pc_version}, the build ${VERSION}")
  endif()
  run(flags "${PKG_CONFIG}" --cflags --libs ${package})
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(host "${WORK}/pkg_config_${package}_host${CMAKE_EXECUTABLE_SUFFIX}")
  run(out "${compiler}" ${standard} "${SOURCE_DIR}/examples/${source}" -o "${host}" ${flags})
  run(out "${CMAKE_COMMAND}" -E env "${runtime_env}" "${host}" ${measurement})
  expect_output("pkg-config ${package} host" "${out}")
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run(out "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_args})

elseif(STEP STREQUAL "installed_tree")
  set(cmake_dir "${PREFIX}/${LIBDIR}/cmake/Corvane")
  set(expected
    "${PREFIX}/${INCLUDEDIR}/corvane.h"
    "${PREFIX}/${INCLUDEDIR}/corvane_c.h"
    "${PREFIX}/${INCLUDEDIR}/corvane_version.h"
    "${cmake_dir}/CorvaneConfig.cmake"
    "${cmake_dir}/CorvaneConfigVersion.cmake"
    "${cmake_dir}/CorvaneTargets.cmake"
    "${PREFIX}/${LIBDIR}/pkgconfig/corvane.pc"
    "${PREFIX}/${LIBDIR}/pkgconfig/corvane-c.pc")
  if(CMAKE_HOST_UNIX AND NOT CMAKE_HOST_APPLE)
    string(REGEX MATCH "^[0-9]+" major "${VERSION}")
    list(APPEND expected
      "${PREFIX}/${LIBDIR}/libCorvane.so.${VERSION}"
      "${PREFIX}/${LIBDIR}/libCorvane.so.${major}"
      "${PREFIX}/${LIBDIR}/libCorvane.so"
      "${PREFIX}/${LIBDIR}/libcorvane_c.so.${VERSION}"
      "${PREFIX}/${LIBDIR}/libcorvane_c.so.${major}"
      "${PREFIX}/${LIBDIR}/libcorvane_c.so")
  endif()
  foreach(file IN LISTS expected)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()

  # The installed tree must stand on its own: no path into this checkout or its build, and no
  # CORVANE_BUILDING for consumers (on Windows it would make their declarations dllexport).
  file(GLOB_RECURSE metadata "${PREFIX}/*.cmake" "${PREFIX}/*.pc")
  foreach(file IN LISTS metadata "${PREFIX}/${INCLUDEDIR}/corvane_version.h")
    file(READ "${file}" text)
    foreach(path IN ITEMS "${SOURCE_DIR}" "${BUILD_DIR}")
      string(FIND "${text}" "${path}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "${file} refers to ${path}")
      endif()
    endforeach()
    if(text MATCHES "CORVANE_BUILDING")
      message(FATAL_ERROR "${file} passes CORVANE_BUILDING to consumers")
    endif()
  endforeach()

elseif(STEP STREQUAL "find_package")
  # SameMajorVersion: any request with our major version and no newer minor is served.
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  math(EXPR next_major "${major} + 1")
  foreach(request IN ITEMS "${major}.0:TRUE" "${VERSION}:TRUE" "${next_major}.0:FALSE"
                           "${major}.99:FALSE")
    string(REPLACE ":" ";" request "${request}")
    list(GET request 0 PACKAGE_FIND_VERSION)
    list(GET request 1 want)
    string(REPLACE "." ";" parts "${PACKAGE_FIND_VERSION}")
    list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
    list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
    set(CMAKE_SIZEOF_VOID_P "")
    unset(PACKAGE_VERSION_COMPATIBLE)
    include("${PREFIX}/${LIBDIR}/cmake/Corvane/CorvaneConfigVersion.cmake")
    if(NOT PACKAGE_VERSION_COMPATIBLE STREQUAL want)
      message(FATAL_ERROR
        "version ${VERSION} asked for ${PACKAGE_FIND_VERSION}: compatible ${PACKAGE_VERSION_COMPATIBLE}")
    endif()
  endforeach()

  file(REMOVE_RECURSE "${examples_build}")
  run(out "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/examples" -B "${examples_build}" -G "${GENERATOR}"
      "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}"
      "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_PREFIX_PATH=${PREFIX}")
  file(STRINGS "${examples_build}/CMakeCache.txt" found REGEX "^Corvane_DIR:")
  if(NOT found STREQUAL "Corvane_DIR:PATH=${PREFIX}/${LIBDIR}/cmake/Corvane")
    message(FATAL_ERROR "find_package(Corvane) did not take the scratch prefix: ${found}")
  endif()
  run(out "${CMAKE_COMMAND}" --build "${examples_build}" ${config_args})
  # CMake's build tree has the library's folder on the rpath, so no search path is set.
  foreach(name IN ITEMS corvane_example_host corvane_c_example_host)
    find_executable(host ${name})
    run(out "${host}" ${measurement})
    expect_output("find_package ${name}" "${out}")
  endforeach()

elseif(STEP STREQUAL "load_by_name")
  # No path: the loader finds the library by its file name in the search path.
  foreach(name IN ITEMS corvane_load_host corvane_c_load_host)
    find_executable(host ${name})
    run(out "${CMAKE_COMMAND}" -E env "${runtime_env}" "${host}")
    expect_output("run-time loading ${name}" "${out}")
  endforeach()

elseif(STEP STREQUAL "pkg_config")
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  # The .pc file finds the prefix from its own folder.
  run(pc_prefix "${PKG_CONFIG}" --variable=prefix corvane)
  string(STRIP "${pc_prefix}" pc_prefix)
  file(REAL_PATH "${pc_prefix}" pc_prefix)
  file(REAL_PATH "${PREFIX}" real_prefix)
  if(NOT pc_prefix STREQUAL real_prefix)
    message(FATAL_ERROR "corvane.pc resolves its prefix to ${pc_prefix}, not ${real_prefix}")
  endif()

  # The C++ host with corvane.pc, the C99 host with corvane-c.pc.
  pkg_config_host(corvane "${CXX}" host.cpp -std=c++17)
  pkg_config_host(corvane-c "${CC}" c/host.c -std=c99)

elseif(STEP MATCHES "^subproject_")
  # The parent configures without a build type and warns about uninitialised variables; any
  # CMake warning counts, since the parent itself has none of its own.
  set(parent "${WORK}/parent-${PARENT_CXX_NAME}")
  file(REMOVE_RECURSE "${parent}")
  run(out "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/consumer/parent" -B "${parent}/build"
      -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${PARENT_CXX}"
      "-DCORVANE_SOURCE_DIR=${SOURCE_DIR}" -Wdev --warn-uninitialized
      "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Werror")
  if("${out}${out_err}" MATCHES "CMake (Deprecation )?Warning")
    message(FATAL_ERROR "configuring the parent project warned:\n${out}${out_err}")
  endif()
  run(out "${CMAKE_COMMAND}" --build "${parent}/build")
  run(out "${CMAKE_COMMAND}" --install "${parent}/build" --prefix "${parent}/prefix")

  # The libraries with their run-time names only, beside the program that loads one.
  file(GLOB_RECURSE installed RELATIVE "${parent}/prefix" "${parent}/prefix/*")
  list(SORT installed)
  set(wanted "bin/parent_app${CMAKE_EXECUTABLE_SUFFIX}")
  if(CMAKE_HOST_UNIX AND NOT CMAKE_HOST_APPLE)
    string(REGEX MATCH "^[0-9]+" major "${VERSION}")
    list(APPEND wanted "lib/libCorvane.so.${major}" "lib/libCorvane.so.${VERSION}"
      "lib/libcorvane_c.so.${major}" "lib/libcorvane_c.so.${VERSION}")
  endif()
  list(SORT wanted)
  if(NOT installed STREQUAL wanted)
    message(FATAL_ERROR "the parent's install holds\n  ${installed}\nnot\n  ${wanted}")
  endif()
  run(out "${parent}/prefix/bin/parent_app")
  expect_output("installed program of the parent project" "${out}")

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
