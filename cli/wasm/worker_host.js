// SPDX-License-Identifier: MIT
// worker_host.js - the program's streams in a Web Worker, from the options given to
// createCorvaneTool, for one run of main (callMain) per module:
//   corvaneInput  {name, file}: the File (or Blob) at /input/NAME, read in slices as the
//                 program reads (WORKERFS), never whole
//   corvaneWrite  (fd, bytes): what the program writes to standard output (1) or error (2), as
//                 it writes it; bytes is a view of the module's memory, to copy before the
//                 next write. An exception is a failed write (its errno, else EIO).
//   corvaneRead   (offset): called after each read of the input, with the offset reached
// Standard input is empty; no stream is a terminal.
Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  var input = Module["corvaneInput"];
  if (input) {
    FS.mkdir("/input");
    FS.mount(WORKERFS, { blobs: [{ name: input.name, data: input.file }] }, "/input");
    var onRead = Module["corvaneRead"];
    var read = WORKERFS.stream_ops.read;
    if (onRead) {
      WORKERFS.stream_ops.read = function (stream, buffer, offset, length, position) {
        var count = read(stream, buffer, offset, length, position);
        onRead(position + count);
        return count;
      };
    }
  }
  var write = Module["corvaneWrite"];
  function device(minor, fd) {
    var id = FS.makedev(70, minor);
    FS.registerDevice(id, {
      open: function (stream) {
        stream.seekable = false;
      },
      read: function () {
        return 0;
      },
      write: function (stream, buffer, offset, length) {
        try {
          write(fd, new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length));
        } catch (e) {
          throw new FS.ErrnoError(e && e.errno ? e.errno : ERRNO_CODES.EIO);
        }
        return length;
      },
    });
    FS.mkdev("/dev/corvane-" + fd, id);
  }
  device(0, 0);
  device(1, 1);
  device(2, 2);
  FS.init();
  for (var fd = 0; fd < 3; ++fd) FS.close(FS.streams[fd]);
  // Opened in order, so each takes the lowest free descriptor: 0, 1, 2.
  FS.open("/dev/corvane-0", 0);
  FS.open("/dev/corvane-1", 1);
  FS.open("/dev/corvane-2", 1);
});
