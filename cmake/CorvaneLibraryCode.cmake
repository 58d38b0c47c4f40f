# SPDX-License-Identifier: MIT
# CorvaneLibraryCode.cmake - what every target of the library's own code shares.

# Position-independent (they end up in shared libraries), hidden unless exported, our
# warnings, and the floating-point rules.
function(corvane_library_code target)
  set_target_properties(${target} PROPERTIES
    CXX_EXTENSIONS OFF
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow)
  endif()
  corvane_exact_arithmetic(${target})
endfunction()

# Code that must run without the C++ runtime: no exceptions, no RTTI, so no unwinding or
# type-information symbols from libstdc++ (the C library's link would fail on them).
function(corvane_no_cxx_runtime target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /EHs-c- /GR-)
  endif()
endfunction()

# An ELF library whose dynamic interface is exactly what the version script lists, and whose
# every symbol is resolved at link time.
function(corvane_export_map target map)
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/${map}" "LINKER:--no-undefined")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${map}")
endfunction()
