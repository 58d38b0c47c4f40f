# SPDX-License-Identifier: MIT
# CorvaneEmscriptenNode.cmake - Debian's emscripten runs its JavaScript tools (acorn among them)
# with node, which finds Debian's node modules only through NODE_PATH. The preset sets it for
# configuring; the build steps get it here, so `cmake --build build/wasm` works from any shell.
if(DEFINED ENV{NODE_PATH})
  set(corvane_node_path "$ENV{NODE_PATH}")
else()
  find_path(corvane_node_modules NAMES acorn PATHS /usr/share/nodejs /usr/lib/nodejs
    NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  set(corvane_node_path "${corvane_node_modules}")
endif()
if(corvane_node_path)
  foreach(lang C CXX)
    set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${corvane_node_path}")
    set(CMAKE_${lang}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${corvane_node_path}")
  endforeach()
endif()
