# SPDX-License-Identifier: MIT
# CorvaneExactArithmetic.cmake - the floating-point rules the model's results depend on.
#
# Every operation must round to double on its own: no FMA contraction, no fast-math
# reassociation, no x87 extended precision. The flags go on the library's own targets, after
# CMAKE_CXX_FLAGS on the command line, so they win over whatever the integrator passes, and
# they never reach consumers.
function(corvane_exact_arithmetic target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Clang's -fno-fast-math resets contraction to "on", so -ffp-contract=off must follow it.
    target_compile_options(${target} PRIVATE
      -fno-fast-math -fno-unsafe-math-optimizations -ffp-contract=off)
    if(EMSCRIPTEN)
      # WebAssembly has no x87 and no fused multiply-add, and raises no floating-point
      # exceptions: clang says it ignores the strict exception mode of the flags above.
      # emscripten calls its target x86 all the same, so no -msse2 here.
      target_compile_options(${target} PRIVATE -Wno-unsupported-floating-point-opt)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86)$"
       OR (CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4))
      target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /fp:precise)
  endif()
endfunction()

# A shared library linked with -ffast-math (or -Ofast, -funsafe-math-optimizations) gets
# crtfastmath.o, whose constructor turns on flush-to-zero for the whole host process.
function(corvane_exact_arithmetic_link target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE -fno-fast-math -fno-unsafe-math-optimizations)
  endif()
endfunction()

# -Ofast is the one flag the library cannot undo: with it on the link line, GCC and Clang link
# crtfastmath.o into the shared library whatever -fno-fast-math follows (-ffast-math and
# -funsafe-math-optimizations are cancelled by their negations, -Ofast is not), and its
# constructor turns on flush-to-zero for the whole host process. Such a build stops here.
function(corvane_refuse_unsafe_link_flags)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  # Either may be unset (single- or multi-config); reading it then warns under
  # --warn-uninitialized, in every parent project too.
  set(configs "")
  foreach(list IN ITEMS CMAKE_BUILD_TYPE CMAKE_CONFIGURATION_TYPES)
    if(DEFINED ${list})
      list(APPEND configs ${${list}})
    endif()
  endforeach()
  # The C library is linked by the C driver, with the C flags.
  set(variables CMAKE_CXX_FLAGS CMAKE_C_FLAGS CMAKE_SHARED_LINKER_FLAGS)
  foreach(config IN LISTS configs)
    string(TOUPPER "${config}" config)
    list(APPEND variables CMAKE_CXX_FLAGS_${config} CMAKE_C_FLAGS_${config}
      CMAKE_SHARED_LINKER_FLAGS_${config})
  endforeach()
  foreach(variable IN LISTS variables)
    if(NOT DEFINED ${variable})
      continue()  # CMAKE_CXX_FLAGS_NONE, say, for a build type of the packager's
    endif()
    if(" ${${variable}} " MATCHES "[ \t]-Ofast[ \t]")
      message(FATAL_ERROR
        "${variable} contains -Ofast. Corvane cannot be built with it: -Ofast links "
        "crtfastmath.o into the shared library, which turns on flush-to-zero for the whole host "
        "process, and no later flag removes it. Use -O3 instead (-ffast-math is accepted: the "
        "library's own targets override it and its records stay identical).")
    endif()
  endforeach()
endfunction()
corvane_refuse_unsafe_link_flags()
