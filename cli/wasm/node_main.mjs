// SPDX-License-Identifier: MIT
// node_main.mjs - `node corvane.mjs ARGS...`: the program runs in a worker thread with the
// arguments after the script's path, and its exit status ends the process (EXIT_RUNTIME).
// The main thread stays free for signals, which the program itself cannot take: it computes
// and waits for input without returning to Node's event loop. On SIGINT, SIGTERM, SIGHUP or
// SIGQUIT the output's temporary file goes, as with the native tool, and the process ends by
// the signal.
import { unlinkSync } from "node:fs";
import {
  MessageChannel,
  Worker,
  isMainThread,
  receiveMessageOnPort,
  workerData,
} from "node:worker_threads";

if (isMainThread) {
  // The worker names its temporary file, or null, on this port; read when a signal comes,
  // so that a name sent just before it is not missed.
  const { port1, port2 } = new MessageChannel();
  let temporary = null;
  const worker = new Worker(new URL(import.meta.url), {
    workerData: { args: process.argv.slice(2), port: port2 },
    transferList: [port2],
  });
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT"]) {
    process.on(signal, () => {
      for (let m; (m = receiveMessageOnPort(port1)); ) temporary = m.message;
      if (temporary !== null) {
        try {
          unlinkSync(temporary);
        } catch {
          // Already renamed or removed: nothing is left behind.
        }
      }
      process.removeAllListeners(signal);
      process.kill(process.pid, signal);
    });
  }
  worker.on("exit", (status) => {
    process.exitCode = status;
  });
} else {
  const { args, port } = workerData;
  await createCorvaneTool({
    arguments: args,
    thisProgram: "corvane",
    corvaneTemporary: (path) => port.postMessage(path),
  });
}
