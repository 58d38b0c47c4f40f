// SPDX-License-Identifier: MIT
// files.cpp - plain file descriptors: the batch writer needs no stdio buffering of its own.
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "exit_status.h"
#include "platform.h"

namespace corvane::cli {
namespace {

[[noreturn]] void failWriting(int error, int fd = -1) {
  throw Failure{exit_status::ioError,
                std::string("cannot write the output: ") + (fd == 1 && error == EBADF
                                                                ? "the standard output is closed"
                                                                : platform::errorText(error))};
}

[[noreturn]] void failCreating(const std::string& path, int error) {
  throw Failure{exit_status::cantCreate,
                "cannot create " + path + ": " + platform::errorText(error)};
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long long n = platform::writeSome(fd, bytes.data(), bytes.size());
    if (n < 0) failWriting(errno, fd);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool isStdout(const std::string& path) { return path.empty() || path == "-"; }

}  // namespace

InputFile::InputFile(const std::string& path) {
  if (path != "-") {
    fd_ = platform::openForReading(path);
    if (fd_ < 0) {
      throw Failure{exit_status::noInput,
                    "cannot open " + path + ": " + platform::errorText(errno)};
    }
  }
  if (platform::kindOf(fd_, &size_) == platform::Kind::folder) {
    if (fd_ != 0) platform::closeFile(fd_);
    throw Failure{exit_status::noInput, "cannot open " + (path == "-" ? "standard input" : path) +
                                            ": " + platform::errorText(EISDIR)};
  }
}

InputFile::~InputFile() {
  if (fd_ != 0) platform::closeFile(fd_);
}

OutputFile::OutputFile(const std::string& given) : path_(given) {
  if (isStdout(given)) return;
  // Renaming over a symbolic link would replace the link, not the file it names: the results
  // go beside and over the file itself, as open() would find it.
  std::string why;
  if (const int error = platform::followLinks(given, path_, why)) {
    throw Failure{exit_status::cantCreate, "cannot create " + given + ": " +
                                               (why.empty() ? platform::errorText(error) : why)};
  }
  const std::string& path = path_;
  const platform::Kind kind = platform::kindOf(path);
  if (kind == platform::Kind::folder) failCreating(path, EISDIR);
  // Renaming would replace a file that > could not write (a 0444 file, another user's): the
  // rights are those of writing it.
  if (kind == platform::Kind::regular) {
    if (const int error = platform::openableForWriting(path)) failCreating(path, error);
  }
  if (kind == platform::Kind::other) {
    fd_ = platform::openForWriting(path);
    if (fd_ < 0) failCreating(path, errno);
    owned_ = true;
    return;
  }
  const std::size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::random_device device;
  std::mt19937_64 random(
      (static_cast<std::uint64_t>(device()) << 32) ^ platform::processId() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // A name of up to 255 bytes, the most a folder entry holds, less the ten the temporary name
  // adds: the results of a name of 250 bytes go beside it all the same.
  constexpr std::size_t kMostOfTheName = 255 - 10;
  std::size_t kept = name.size() < kMostOfTheName ? name.size() : kMostOfTheName;
  while (kept > 0 && kept < name.size() &&
         (static_cast<unsigned char>(name[kept]) & 0xc0) == 0x80) {
    --kept;  // not inside a UTF-8 character
  }
  const std::string stem = name.substr(0, kept);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = folder + "." + stem + ".";
    for (int i = 0; i < 8; ++i) temporary += kLetters[random() % 36];
    platform::SignalsHeld held;
    fd_ = platform::createTemporary(temporary);
    if (fd_ < 0) {
      const int error = errno;
      if (error == EEXIST) continue;
      if (error == EACCES || error == EPERM || error == EROFS) {
        // The file itself may be writable: what cannot be written is the folder, and the
        // all-or-nothing replacement needs it.
        throw Failure{exit_status::cantCreate,
                      "cannot create " + path + ": its folder takes no new file (" +
                          platform::errorText(error) + "), and -o writes the results beside " +
                          path + " before renaming them over it; -o - > " + path +
                          " writes them into the file itself"};
      }
      failCreating(path, error);
    }
    owned_ = true;
    temporary_ = temporary;
    reserving_ = true;
    if (!platform::watchTemporary(temporary)) failCreating(path, ENAMETOOLONG);
    // The results replace the old file's contents, not its owner or permissions: a results
    // file kept private (0600: these are health data) must not become readable by everyone,
    // nor unreadable to its owner when root writes it.
    if (kind == platform::Kind::regular) platform::keepOwnerAndMode(fd_, path);
    return;
  }
  failCreating(path, EEXIST);
}

OutputFile::~OutputFile() {
  if (!owned_) return;
  platform::closeFile(fd_);
  if (temporary_.empty()) return;
  platform::SignalsHeld held;
  platform::removeFile(temporary_);
  platform::forgetTemporary();
}

void OutputFile::write(std::string_view bytes) {
  if (reserving_ && written_ + bytes.size() > reserved_) {
    // The file grows by the reservation, which commit() cuts back to what was written. Where
    // the file system cannot reserve (or has no room), the writes go on as they would without.
    constexpr std::uint64_t kStep = 16u << 20;
    const std::uint64_t length = std::max<std::uint64_t>(kStep, bytes.size());
    asked_ = true;
    if (platform::reserve(fd_, reserved_, length)) {
      reserved_ += length;
    } else {
      reserving_ = false;
    }
  }
  written_ += bytes.size();
  writeAll(fd_, bytes);
}

void OutputFile::commit() {
  if (!owned_) return;
  owned_ = false;
  // The reserved bytes past what was written go, those of a reservation that failed part way
  // too: they are zeros that are no part of the output.
  const bool cut = (!asked_ || platform::truncate(fd_, written_)) &&
                   (temporary_.empty() || platform::keepTemporary(fd_));
  const int cutError = errno;
  const int closed = platform::closeFile(fd_);
  const int error = cut ? errno : cutError;
  if (temporary_.empty()) {
    if (!cut || closed != 0) failWriting(error);
    return;
  }
  platform::SignalsHeld held;
  platform::forgetTemporary();
  if (!cut || closed != 0) {
    platform::removeFile(temporary_);
    failWriting(error);
  }
  if (!platform::replaceFile(temporary_, path_)) {
    const int renameError = errno;
    platform::removeFile(temporary_);
    failCreating(path_, renameError);
  }
}

void refuseOutputOverInput(const std::string& outputPath, int inputFd) {
  const bool toStdout = isStdout(outputPath);
  const platform::Identity identity =
      toStdout ? platform::sameFile(1, inputFd) : platform::sameFile(outputPath, inputFd);
  if (identity == platform::Identity::different) return;
  if (identity == platform::Identity::unknown) {
    throw Failure{exit_status::usage,
                  toStdout ? std::string("cannot tell whether the standard output is the input "
                                         "file, so it is not written")
                           : "cannot tell whether the output " + outputPath +
                                 " is the input file, so it is not written"};
  }
  throw Failure{exit_status::usage, toStdout ? std::string("the standard output is the input file")
                                             : "the output " + outputPath + " is the input file"};
}

void writeStdout(std::string_view text) { writeAll(1, text); }

}  // namespace corvane::cli
