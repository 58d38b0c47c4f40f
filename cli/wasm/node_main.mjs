// SPDX-License-Identifier: MIT
// node_main.mjs - `node corvane.mjs ARGS...`: the program's arguments are those after the
// script's path; main's return ends the process with its status (EXIT_RUNTIME).
await createCorvaneTool({ arguments: process.argv.slice(2), thisProgram: "corvane" });
