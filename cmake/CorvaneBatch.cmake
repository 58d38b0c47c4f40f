# SPDX-License-Identifier: MIT
# CorvaneBatch.cmake - corvane_batch: the paths of corvane_compute_many and
# corvane_compute_columns. The scalar model row by row everywhere, and the same operations in
# vector lanes where the compiler and processor have them: AVX2 and AVX-512 on x86-64, NEON on
# aarch64, simd128 in WebAssembly. Only each kernel's own file is built for its instruction
# set; the processor's is checked at run time (src/batch/dispatch.cpp).
option(CORVANE_VECTOR_PATHS "Build the vector paths of the batch functions (GCC 12+ or Clang)" ON)

add_library(corvane_batch STATIC src/batch/scalar.cpp src/batch/dispatch.cpp)
target_link_libraries(corvane_batch PUBLIC corvane_core)
corvane_library_code(corvane_batch)
corvane_no_cxx_runtime(corvane_batch)

# __builtin_shufflevector and vector conditions in C++: GCC 12 on, any Clang.
set(corvane_vector_compiler OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR
   (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12))
  set(corvane_vector_compiler ON)
endif()

set(corvane_vector_paths "")
if(CORVANE_VECTOR_PATHS AND corvane_vector_compiler)
  if(EMSCRIPTEN)
    list(APPEND corvane_vector_paths "simd128:-msimd128")
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    # Neither set includes FMA; -ffp-contract=off would keep it out anyway. Flags: comma-separated.
    set(avx2 "-mavx2")
    set(avx512 "-mavx512f,-mavx512vl,-mavx512dq,-mavx512bw")
    if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # MinGW's GCC spills 32- and 64-byte vectors to a stack it keeps only 16-byte aligned
      # (GCC bug 54412), with aligned moves that fault there: the assembler writes every
      # aligned vector move as an unaligned one (binutils 2.38 on), which is as fast on
      # aligned data.
      string(APPEND avx2 ",-Xassembler,-muse-unaligned-vector-move")
      string(APPEND avx512 ",-Xassembler,-muse-unaligned-vector-move")
    endif()
    list(APPEND corvane_vector_paths "avx2:${avx2}" "avx512:${avx512}")
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    list(APPEND corvane_vector_paths "neon:")
  endif()
endif()

foreach(entry IN LISTS corvane_vector_paths)
  string(REPLACE ":" ";" parts "${entry}")
  string(REPLACE "," ";" parts "${parts}")
  list(POP_FRONT parts name)
  set(file "${CMAKE_CURRENT_SOURCE_DIR}/src/batch/kernel_${name}.cpp")
  target_sources(corvane_batch PRIVATE "${file}")
  if(parts)
    set_source_files_properties("${file}" TARGET_DIRECTORY corvane_batch PROPERTIES
      COMPILE_OPTIONS "${parts}")
  endif()
  string(TOUPPER "${name}" upper)
  target_compile_definitions(corvane_batch PRIVATE CORVANE_BATCH_${upper})
  list(APPEND corvane_batch_path_names "${name}")
endforeach()
list(APPEND corvane_batch_path_names scalar)
message(STATUS "Corvane: batch paths ${corvane_batch_path_names}")
