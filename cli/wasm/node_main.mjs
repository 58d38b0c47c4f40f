// SPDX-License-Identifier: MIT
// node_main.mjs - `node corvane.mjs ARGS...`: the program runs in a worker thread with the
// arguments after the script's path, and its exit status ends the process (EXIT_RUNTIME).
// The main thread stays free for signals, which the program itself cannot take: it computes
// and waits for input without returning to Node's event loop. On SIGINT, SIGTERM, SIGHUP or
// SIGQUIT the output's temporary file goes, as with the native tool, and the process ends by
// the signal.
//
// Node runs a signal's handler on this thread some time after the signal came, while the
// worker goes on. So where the native tool holds signals off (creating the temporary file and
// naming it; renaming it over the output), the worker first lets this thread take any signal
// already sent, then holds a lock that the handler waits for. A signal sent before the
// output is renamed into place thus still leaves the old output, and one the handler takes
// never finds a file half made or half named.
import { unlinkSync } from "node:fs";
import {
  MessageChannel,
  Worker,
  isMainThread,
  receiveMessageOnPort,
  workerData,
} from "node:worker_threads";

// Indices into the shared Int32Array.
const TURNS = 0; // how many of the worker's requests for a turn this thread has answered
const LOCK = 1; // 0 free, 1 held by the worker, 2 taken by the handler (the process is ending)

if (isMainThread) {
  const { port1, port2 } = new MessageChannel();
  const shared = new Int32Array(new SharedArrayBuffer(8));
  let temporary = null;
  const take = (message) => {
    if ("temporary" in message) temporary = message.temporary;
  };
  port1.on("message", (message) => {
    take(message);
    // Answered in the check phase: a signal that came before the request is handled in the
    // poll phase before it, and its handler ends the process instead.
    if (message.turn) {
      setImmediate(() => {
        Atomics.add(shared, TURNS, 1);
        Atomics.notify(shared, TURNS);
      });
    }
  });
  port1.unref();
  const worker = new Worker(new URL(import.meta.url), {
    workerData: { args: process.argv.slice(2), port: port2, shared },
    transferList: [port2],
  });
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT"]) {
    process.on(signal, () => {
      for (let held; (held = Atomics.compareExchange(shared, LOCK, 0, 2)) !== 0; ) {
        Atomics.wait(shared, LOCK, held);
      }
      // A name sent just before is still queued.
      for (let m; (m = receiveMessageOnPort(port1)); ) take(m.message);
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
  const { args, port, shared } = workerData;
  let depth = 0;
  // A run that traps inside a held part must not leave the handler waiting for ever.
  const release = () => {
    Atomics.store(shared, LOCK, 0);
    Atomics.notify(shared, LOCK);
  };
  try {
    await createCorvaneTool({
      arguments: args,
      thisProgram: "corvane",
      corvaneTemporary: (path) => port.postMessage({ temporary: path }),
      corvaneHoldSignals: () => {
        if (depth++ > 0) return;
        const answered = Atomics.load(shared, TURNS);
        port.postMessage({ turn: true });
        Atomics.wait(shared, TURNS, answered);
        // 2: the handler has it and ends the process; wait for that.
        while (Atomics.compareExchange(shared, LOCK, 0, 1) !== 0) Atomics.wait(shared, LOCK, 2);
      },
      corvaneReleaseSignals: () => {
        if (--depth === 0) release();
      },
    });
  } finally {
    if (depth > 0) release();
  }
}
