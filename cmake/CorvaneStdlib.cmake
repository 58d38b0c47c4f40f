# SPDX-License-Identifier: MIT
# CorvaneStdlib.cmake - which C++ standard library the library is built with, and how (string
# ABI, runtime, iterator debugging), for the version header. Hosts and library share the
# record's std::string and one heap, so corvane.h refuses a host whose library differs.
#
# corvane.h itself names the library it sees (CORVANE_HOST_STDLIB_ID and CORVANE_HOST_STDLIB):
# a probe compiles it with the build's flags, for each configuration, against a stand-in
# version header that accepts whatever it sees, and the names are read back from the object.
# Sets out_var to the version header's lines, and CORVANE_STDLIB_ID to the number of the first
# configuration.
function(corvane_detect_stdlib out_var)
  set(probe_dir "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/CorvaneStdlib")
  file(WRITE "${probe_dir}/include/corvane_version.h"
    "#define CORVANE_STDLIB_ID CORVANE_HOST_STDLIB_ID\n#define CORVANE_STDLIB CORVANE_HOST_STDLIB\n")
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(configs ${CMAKE_CONFIGURATION_TYPES})
  elseif(CMAKE_BUILD_TYPE)
    set(configs "${CMAKE_BUILD_TYPE}")
  else()
    # No build type: only CMAKE_CXX_FLAGS apply. try_compile would take Debug's flags, so it
    # gets a configuration that has none.
    set(configs NoBuildType)
  endif()
  # The strings must be in the object file as bytes, not in link-time IR.
  set(options "")
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
    set(options -fno-lto)
  elseif(MSVC)
    set(options /GL-)
  endif()
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

  set(ids "")
  set(names "")
  set(names_by_config "")
  foreach(config IN LISTS configs)
    set(CMAKE_TRY_COMPILE_CONFIGURATION "${config}")
    set(copy "${probe_dir}/probe-${config}${CMAKE_STATIC_LIBRARY_SUFFIX}")
    try_compile(compiled "${probe_dir}/build-${config}"
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/corvane_stdlib_probe.cpp"
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${probe_dir}/include;${PROJECT_SOURCE_DIR}/include"
      COMPILE_DEFINITIONS ${options}
      CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
      COPY_FILE "${copy}"
      OUTPUT_VARIABLE log)
    if(NOT compiled)
      message(FATAL_ERROR "Corvane: cannot compile corvane.h to learn the C++ standard library:\n${log}")
    endif()
    file(STRINGS "${copy}" id REGEX "INFO:id\\[[0-9]+\\]")
    file(STRINGS "${copy}" name REGEX "INFO:name\\[[^]]*\\]")
    string(REGEX REPLACE ".*INFO:id\\[0*([0-9]+)\\].*" "\\1" id "${id}")
    string(REGEX REPLACE ".*INFO:name\\[([^]]*)\\].*" "\\1" name "${name}")
    if(NOT id MATCHES "^[0-9]+$" OR name STREQUAL "")
      message(FATAL_ERROR "Corvane: no C++ standard library named in ${copy}")
    endif()
    list(APPEND ids "${id}")
    list(APPEND names "${name}")
    list(APPEND names_by_config "${name}")
  endforeach()

  list(GET ids 0 id)
  list(GET names 0 name)
  set(defines "#define CORVANE_STDLIB_ID ${id}\n#define CORVANE_STDLIB \"${name}\"")
  set(distinct_ids ${ids})
  list(REMOVE_DUPLICATES distinct_ids)
  list(REMOVE_DUPLICATES names)
  list(LENGTH distinct_ids distinct)
  if(distinct GREATER 1)
    if(id LESS 3000)
      message(FATAL_ERROR "Corvane: the configurations use different C++ standard libraries: ${names}")
    endif()
    # MSVC with a multi-config generator: the Debug configurations use the debug runtime and
    # iterator debugging, the others not. A host's _DEBUG says which of them it links.
    set(debug_id "")
    set(release_id "")
    foreach(config_id IN LISTS ids)
      list(FIND ids ${config_id} at)
      list(GET names_by_config ${at} config_name)
      math(EXPR debug_runtime "${config_id} % 10")
      if(debug_runtime AND debug_id STREQUAL "")
        set(debug_id ${config_id})
        set(debug_name "${config_name}")
      elseif(NOT debug_runtime AND release_id STREQUAL "")
        set(release_id ${config_id})
        set(release_name "${config_name}")
      endif()
    endforeach()
    # A build of only one kind: the other kind of host is refused with its name.
    if(debug_id STREQUAL "")
      set(debug_id ${release_id})
      set(debug_name "${release_name}")
    elseif(release_id STREQUAL "")
      set(release_id ${debug_id})
      set(release_name "${debug_name}")
    endif()
    set(defines "#if defined(_DEBUG)\n#define CORVANE_STDLIB_ID ${debug_id}\n#define CORVANE_STDLIB \"${debug_name}\"\n#else\n#define CORVANE_STDLIB_ID ${release_id}\n#define CORVANE_STDLIB \"${release_name}\"\n#endif")
  endif()
  list(JOIN names ", " built_with)
  message(STATUS "Corvane: built with ${built_with}")
  set(${out_var} "${defines}" PARENT_SCOPE)
  list(GET ids 0 id)
  set(CORVANE_STDLIB_ID ${id} PARENT_SCOPE)
endfunction()
