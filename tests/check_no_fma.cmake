# SPDX-License-Identifier: MIT
# check_no_fma.cmake - fails if a library's machine code holds a fused multiply-add (x86-64
# vfmadd/vfmsub/vfnmadd/vfnmsub and their mixes, aarch64 fmadd/fmsub/fnmadd/fnmsub/fmla/fmls,
# 32-bit ARM vfma/vfms/vfnma/vfnms):
# one rounding where the model has two. EXPECT, a list of regular expressions, must each match
# some line, so that the check sees the code it is meant for (the vector paths); FORBID, more of
# them, must each match none.
#   cmake -DOBJDUMP=objdump -DLIBRARY=libcorvane_c.so "-DEXPECT=vdivpd.*%zmm" -P check_no_fma.cmake
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY}
  OUTPUT_VARIABLE code RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL
  "[^\n]*[ \t](vf(n)?m(add|sub)[a-z0-9]*|f(n)?m(add|sub)|fml[as]|vfn?m[as][.][a-z0-9.]*)[ \t][^\n]*"
  fused "${code}")
if(fused)
  list(LENGTH fused count)
  list(SUBLIST fused 0 5 first)
  string(REPLACE ";" "\n" first "${first}")
  message(FATAL_ERROR "${LIBRARY} holds ${count} fused multiply-adds, such as:\n${first}")
endif()
foreach(pattern IN LISTS EXPECT)
  if(NOT code MATCHES "${pattern}")
    message(FATAL_ERROR "no instruction of ${LIBRARY} matches ${pattern}: not the code expected")
  endif()
endforeach()
foreach(pattern IN LISTS FORBID)
  string(REGEX MATCH "[^\n]*${pattern}[^\n]*" line "${code}")
  if(line)
    message(FATAL_ERROR "${LIBRARY} holds an instruction matching ${pattern}:\n${line}")
  endif()
endforeach()
message(STATUS "${LIBRARY}: no fused multiply-add")
