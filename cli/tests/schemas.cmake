# SPDX-License-Identifier: MIT
# The committed JSON Schemas against those the generator writes from the library's facts.
# cmake -DGENERATOR=... -DEMULATOR=a|b -DCOMMITTED=docs/schemas -DWORK=folder -P schemas.cmake
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${EMULATOR} "${GENERATOR}" "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status})")
endif()
file(GLOB written RELATIVE "${WORK}" "${WORK}/*.schema.json")
file(GLOB committed RELATIVE "${COMMITTED}" "${COMMITTED}/*.schema.json")
if(NOT written STREQUAL committed)
  message(FATAL_ERROR "docs/schemas holds ${committed}, the generator writes ${written}")
endif()
foreach(name ${written})
  file(READ "${WORK}/${name}" want)
  file(READ "${COMMITTED}/${name}" have)
  string(REPLACE "\r\n" "\n" want "${want}")
  if(NOT want STREQUAL have)
    message(FATAL_ERROR "docs/schemas/${name} is not what the library's facts make it: "
                        "cmake --build --preset release --target corvane_write_schemas")
  endif()
endforeach()
