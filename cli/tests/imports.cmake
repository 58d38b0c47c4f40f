# SPDX-License-Identifier: MIT
# The tool's imports: the C library (libcorvane_c.so.1, corvane_c.dll) and never the C++ one,
# read from the ELF dynamic section or the PE import table by objdump.
# cmake -DOBJDUMP=... -DTOOL=... -P imports.cmake
if(NOT OBJDUMP)
  message(FATAL_ERROR "no objdump was found (CMAKE_OBJDUMP): binutils is needed to read the imports")
endif()
execute_process(COMMAND "${OBJDUMP}" -p "${TOOL}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${TOOL} failed (${status})")
endif()
string(REGEX MATCHALL "(NEEDED +|DLL Name: )[^\n]+" imports "${dump}")
message(STATUS "imports: ${imports}")
if(NOT imports MATCHES "libcorvane_c\\.so\\.1|corvane_c\\.dll")
  message(FATAL_ERROR "the tool does not import the C library: ${imports}")
endif()
if(imports MATCHES "Corvane\\.(so|dll)")
  message(FATAL_ERROR "the tool imports the C++ library: ${imports}")
endif()
