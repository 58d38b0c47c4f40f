# SPDX-License-Identifier: MIT
# run_tool.cmake - runs the tool once and compares what it wrote with a file, byte for byte, so
# the same cases run natively and under an emulator (wine: no fork, no POSIX shell).
#   -DTOOL=path -DEMULATOR=a|b|c (may be empty) -DARGS=a|b|c -DSTATUS=n
#   [-DINPUT=file for standard input] [-DEXPECTED=file standard output must equal]
#   [-DOUTPUT=file given to -o, then compared with EXPECTED instead of standard output]
#   [-DERROR=regex standard error must match]
# CORVANE_TOOL in the environment: another build of the tool (the WebAssembly one, through a
# wrapper script that runs it under Node).
if(DEFINED ENV{CORVANE_TOOL} AND NOT "$ENV{CORVANE_TOOL}" STREQUAL "")
  set(TOOL "$ENV{CORVANE_TOOL}")
endif()
foreach(list EMULATOR ARGS)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
set(stdout_file "${WORK}/stdout")
file(MAKE_DIRECTORY "${WORK}")
set(command ${EMULATOR} "${TOOL}" ${ARGS})
if(OUTPUT)
  file(REMOVE "${OUTPUT}")
  list(APPEND command -o "${OUTPUT}")
endif()
if(INPUT)
  set(input INPUT_FILE "${INPUT}")
endif()
execute_process(COMMAND ${command} ${input} OUTPUT_FILE "${stdout_file}" ERROR_VARIABLE err
                RESULT_VARIABLE status)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}: ${command}\n${err}")
endif()
if(ERROR AND NOT err MATCHES "${ERROR}")
  message(FATAL_ERROR "standard error does not match '${ERROR}':\n${err}")
endif()
if(EXPECTED)
  set(written "${stdout_file}")
  if(OUTPUT)
    set(written "${OUTPUT}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${written}" "${EXPECTED}"
                  RESULT_VARIABLE differs)
  if(differs)
    file(READ "${written}" text)
    message(FATAL_ERROR "${written} differs from ${EXPECTED}:\n${text}")
  endif()
endif()
