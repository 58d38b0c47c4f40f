// SPDX-License-Identifier: MIT
// node_streams.js - the process's own streams for the program under Node (NODERAWFS): a
// terminal only where there is one (NODERAWFS calls every standard stream a terminal, which
// would draw batch's progress line into a pipe), and a full pipe or an empty non-blocking one
// waited for rather than reported as an error (Node may leave standard streams non-blocking),
// and fstat of a standard stream answered for the file it is (NODERAWFS would stat the path
// "", so `corvane batch in.csv >> in.csv` could not see that its output is its input).
Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  FS.init();
  var tty = require("node:tty");
  for (var fd = 0; fd < 3; ++fd) {
    if (!FS.streams[fd]) continue;
    FS.streams[fd].tty = tty.isatty(fd);
    FS.streams[fd].path = "/dev/fd/" + fd;
  }
  var stat = FS.stat;
  FS.stat = function (path) {
    var standard = /^\/dev\/fd\/([0-2])$/.exec(path);
    return standard ? fs.fstatSync(Number(standard[1])) : stat.apply(this, arguments);
  };
  var pause = new Int32Array(new SharedArrayBuffer(4));
  function waitingOnAgain(call) {
    return function () {
      for (;;) {
        try {
          return call.apply(this, arguments);
        } catch (e) {
          if (!(e instanceof FS.ErrnoError) || e.errno !== ERRNO_CODES.EAGAIN) throw e;
          Atomics.wait(pause, 0, 0, 2);
        }
      }
    };
  }
  FS.read = waitingOnAgain(FS.read);
  FS.write = waitingOnAgain(FS.write);
});
