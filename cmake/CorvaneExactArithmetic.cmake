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
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86)$"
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
