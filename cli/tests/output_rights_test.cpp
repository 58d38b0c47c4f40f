// SPDX-License-Identifier: MIT
// output_rights_test.cpp - what -o may write over: links another user planted, files the
// caller could not open for writing, owners kept; and what a signal or a file-size limit
// leaves behind. Cases that need a second user run as root (as CI does), the other user
// being `nobody` through setpriv.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

constexpr uid_t kOther = 4242;    // a user that owns files, and nothing else
constexpr uid_t kNobody = 65534;  // the user a run is made as

const std::string kRows = "weight,height,age,adc,sex\n70,175,30,500,1\n";

// Root, or a reason to skip: CI runs as root, so there the lack of it is a failure.
#define NEED_ROOT()                                                       \
  do {                                                                    \
    if (::geteuid() != 0) {                                               \
      if (std::getenv("CI")) FAIL() << "these cases need root, as in CI"; \
      GTEST_SKIP() << "needs root, to make files of other users";         \
    }                                                                     \
  } while (0)

// A folder others may enter: the process's own temporary folder is private.
std::string openFolder(const std::string& name, mode_t mode = 0755) {
  static const std::string base = [] {
    std::string folder = "/tmp/corvane-rights.XXXXXX";
    if (!::mkdtemp(&folder[0])) throw std::runtime_error("mkdtemp");
    ::chmod(folder.c_str(), 0755);
    static const std::string removed = folder;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    return folder;
  }();
  const std::string path = base + "/" + name;
  ::mkdir(path.c_str(), 0700);
  ::chmod(path.c_str(), mode);
  return path;
}

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  ::chmod(path.c_str(), mode);
}

// The tool and its C library copied where another user may run them: the build tree may lie
// in a folder only its owner can enter (a private temporary folder, a home).
std::string toolOthersMayRun() {
  static const std::string folder = [] {
    const std::string dir = openFolder("tool");
    const std::string library = CORVANE_C_LIBRARY;
    const std::string soname = "libcorvane_c.so.1";
    const std::string copy = "cp '" + std::string(CORVANE_TOOL) + "' '" + dir +
                             "/corvane' && cp '" + library + "' '" + dir + "/" + soname +
                             "' && chmod 0755 '" + dir + "/corvane' '" + dir + "/" + soname + "'";
    if (std::system(copy.c_str()) != 0) throw std::runtime_error("cannot copy the tool: " + copy);
    return dir;
  }();
  return folder;
}

// The tool run as another user, its arguments unchanged.
RunResult corvaneAs(uid_t uid, std::vector<std::string> args) {
  const std::string tool = toolOthersMayRun();
  std::vector<std::string> command = {"/usr/bin/setpriv",
                                      "--reuid=" + std::to_string(uid),
                                      "--regid=" + std::to_string(uid),
                                      "--clear-groups",
                                      "/usr/bin/env",
                                      "LD_LIBRARY_PATH=" + tool,
                                      tool + "/corvane"};
  command.insert(command.end(), args.begin(), args.end());
  return run(command);
}

// A link in a sticky folder that everyone may write is followed only when it is the caller's
// or the folder owner's, as the kernel's protected_symlinks rule has it: another user's link
// there could name any file the caller may write.
TEST(OutputRights, LinksPlantedInSharedFoldersAreNotFollowed) {
  NEED_ROOT();
  const std::string input = openFolder("input") + "/in.csv";
  writeFile(input, kRows);
  const std::string secret = openFolder("private", 0700) + "/secret.csv";
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"another user's link in a shared sticky folder", 01777, 0, kOther, false},
      {"the caller's own link there", 01777, 0, 0, true},
      {"a link of the folder's owner", 01777, kOther, kOther, true},
      {"a folder that is not sticky", 0777, 0, kOther, true},
      {"a sticky folder only its owner may write", 01755, 0, kOther, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    writeFile(secret, "root only\n", 0600);
    const std::string shared = openFolder("shared" + std::to_string(n++), c.folderMode);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    const std::string link = shared + "/results.csv";
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    const RunResult r = corvane({"batch", input, "-q", "-o", link});
    struct stat info;
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.name;
    if (c.followed) {
      EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
      EXPECT_NE(readFile(secret), "root only\n") << c.name;
    } else {
      EXPECT_EQ(r.status, 73) << c.name << "\n" << r.err;
      EXPECT_NE(r.err.find("cannot create " + link + ": the symbolic link " + link +
                           " is in a sticky folder that everyone may write, and belongs to user " +
                           std::to_string(c.linkOwner)),
                std::string::npos)
          << r.err;
      EXPECT_EQ(readFile(secret), "root only\n") << c.name;
      EXPECT_EQ(filesIn(shared), std::vector<std::string>{"results.csv"}) << c.name;
    }
  }
  // A chain is judged link by link: the caller's link to a planted one.
  writeFile(secret, "root only\n", 0600);
  const std::string shared = openFolder("chain", 01777);
  ASSERT_EQ(::symlink(secret.c_str(), (shared + "/planted").c_str()), 0);
  ASSERT_EQ(::lchown((shared + "/planted").c_str(), kOther, kOther), 0);
  ASSERT_EQ(::symlink("planted", (shared + "/mine").c_str()), 0);
  const RunResult r = corvane({"batch", input, "-q", "-o", shared + "/mine"});
  EXPECT_EQ(r.status, 73) << r.err;
  EXPECT_EQ(readFile(secret), "root only\n");
  // An ordinary user is held to the same rule.
  ASSERT_EQ(::chown(input.c_str(), kNobody, kNobody), 0);
  const RunResult nobody = corvaneAs(kNobody, {"batch", input, "-q", "-o", shared + "/planted"});
  EXPECT_EQ(nobody.status, 73) << nobody.err;
  EXPECT_NE(nobody.err.find("belongs to user 4242"), std::string::npos) << nobody.err;
  EXPECT_EQ(readFile(secret), "root only\n");
}

struct Owned {
  uid_t uid;
  gid_t gid;
  mode_t mode;
};

Owned ownerOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

// -o replaces only what > could write, and the file it replaces keeps its owner, group and
// mode where the caller may set them.
TEST(OutputRights, OnlyWhatTheShellCouldWriteAndItsOwnerKept) {
  NEED_ROOT();
  const std::string input = openFolder("rights-input") + "/in.csv";
  writeFile(input, kRows);
  const std::string expected = corvane({"batch", input, "-q"}).out;
  struct Case {
    const char* name;
    uid_t caller;
    uid_t owner;
    mode_t mode;
    bool replaced;
  } cases[] = {
      {"a user's read-only file", kNobody, kNobody, 0444, false},
      {"root's file in the user's folder", kNobody, 0, 0644, false},
      {"another user's private file", kNobody, kOther, 0600, false},
      {"the user's own file", kNobody, kNobody, 0640, true},
      {"root over a user's private file", 0, kNobody, 0600, true},
      {"root over a read-only file", 0, kOther, 0444, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = openFolder("rights" + std::to_string(n++));
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    const std::string target = folder + "/results.csv";
    writeFile(target, "old\n", c.mode);
    ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner), 0);
    const RunResult r = c.caller == 0 ? corvane({"batch", input, "-q", "-o", target})
                                      : corvaneAs(c.caller, {"batch", input, "-q", "-o", target});
    const Owned after = ownerOf(target);
    EXPECT_EQ(after.uid, c.owner) << c.name;
    EXPECT_EQ(after.gid, c.owner) << c.name;
    EXPECT_EQ(after.mode, c.mode) << c.name;
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"results.csv"}) << c.name;
    if (c.replaced) {
      EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
      EXPECT_EQ(readFile(target), expected) << c.name;
    } else {
      EXPECT_EQ(r.status, 73) << c.name << "\n" << r.err;
      EXPECT_NE(r.err.find("cannot create " + target + ": Permission denied"), std::string::npos)
          << c.name << "\n"
          << r.err;
      EXPECT_EQ(readFile(target), "old\n") << c.name;
    }
  }
}

std::string manyRows() {
  std::string text = "weight,height,age,adc,sex\n";
  for (int i = 0; i < 200000; ++i) text += "70,175,30,500,1\n";
  return text;
}

// The run started with its input held open, stopped once its temporary file is there.
Child startedWithTemporary(const std::string& folder, const std::string& target) {
  Child child = startCorvane({"batch", "-", "-o", target, "--jobs", "2"});
  const std::string rows = manyRows();
  EXPECT_EQ(write(child.stdinFd, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
  for (int i = 0; i < 500 && filesIn(folder).size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(filesIn(folder).size(), 2u) << "no temporary file";
  return child;
}

// SIGQUIT ends a run as SIGTERM does: the old output stays, the temporary file goes.
TEST(OutputRights, SigquitLeavesTheOldOutput) {
  const std::string folder = tempFolder("quit");
  const std::string target = folder + "/results.csv";
  writeTemp("quit/results.csv", "old\n");
  Child child = startedWithTemporary(folder, target);
  kill(child.pid, SIGQUIT);
  EXPECT_EQ(waitFor(child), 128 + SIGQUIT);
  EXPECT_EQ(readFile(target), "old\n");
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"results.csv"});
}

// Nothing can remove the file after SIGKILL; it must at least hold no block past its end,
// where no tool would see it.
TEST(OutputRights, ALeftoverOfSigkillHoldsNoHiddenBlocks) {
  const std::string folder = tempFolder("killed");
  const std::string target = folder + "/results.csv";
  writeTemp("killed/results.csv", "old\n");
  Child child = startedWithTemporary(folder, target);
  kill(child.pid, SIGKILL);
  EXPECT_EQ(waitFor(child), 128 + SIGKILL);
  std::vector<std::string> left = filesIn(folder);
  ASSERT_EQ(left.size(), 2u);
  left.erase(std::find(left.begin(), left.end(), "results.csv"));
  struct stat info;
  ASSERT_EQ(::stat((folder + "/" + left[0]).c_str(), &info), 0);
  EXPECT_LE(static_cast<long long>(info.st_blocks) * 512,
            static_cast<long long>(info.st_size) + (64 << 10))
      << left[0] << ": " << info.st_size << " bytes in " << info.st_blocks << " blocks";
}

// A file-size limit (ulimit -f) makes the write fail, said as such, rather than SIGXFSZ killing
// the run silently with its temporary file left.
TEST(OutputRights, AFileSizeLimitIsAWriteError) {
  const std::string input = writeTemp("limited.csv", manyRows());
  const std::string folder = tempFolder("limited");
  const std::string target = folder + "/results.csv";
  writeTemp("limited/results.csv", "old\n");
  for (const bool toStdout : {false, true}) {
    const std::string redirect = toStdout ? " > \"$0.out\"" : "";
    const RunResult r =
        run({"/bin/sh", "-c", "ulimit -f 1000; exec \"$0\" \"$@\"" + redirect,
             toolPath(), "batch", input, "-q", "-o", toStdout ? "-" : target});
    EXPECT_EQ(r.status, 74) << r.err;
    EXPECT_NE(r.err.find("cannot write the output: File too large"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(target), "old\n");
  }
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"results.csv"});
}

// A name of 246 to 255 bytes is a name like any other: its temporary one is cut to fit.
TEST(OutputRights, LongNames) {
  const std::string folder = tempFolder("long");
  for (std::size_t length : {245u, 246u, 250u, 255u}) {
    const std::string target = folder + "/" + std::string(length - 4, 'r') + ".csv";
    const RunResult r = corvane({"batch", kData + "/mixed.csv", "-q", "-o", target});
    EXPECT_EQ(r.status, 0) << length << "\n" << r.err;
    EXPECT_EQ(readFile(target), readFile(kData + "/mixed.expected.csv")) << length;
  }
  EXPECT_EQ(filesIn(folder).size(), 4u);
}

// A file the caller may write, in a folder the caller may not: -o needs the folder for its
// all-or-nothing replacement, and says so.
TEST(OutputRights, AWritableFileInAFolderThatIsNot) {
  NEED_ROOT();
  const std::string input = openFolder("locked-input") + "/in.csv";
  writeFile(input, kRows);
  const std::string folder = openFolder("locked", 0755);
  const std::string target = folder + "/results.csv";
  writeFile(target, "old\n", 0666);
  const RunResult r = corvaneAs(kNobody, {"batch", input, "-q", "-o", target});
  EXPECT_EQ(r.status, 73) << r.err;
  EXPECT_NE(r.err.find("cannot create " + target +
                       ": its folder takes no new file (Permission "
                       "denied), and -o writes the results beside " +
                       target + " before renaming them over it; -o - > " + target +
                       " writes them into the file itself"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(readFile(target), "old\n");
}

// As the shell's > does: a dangling link gets the file it names; a loop is refused.
TEST(OutputRights, DanglingLinksAndLoops) {
  const std::string folder = tempFolder("dangling");
  const std::string link = folder + "/latest.csv";
  ASSERT_EQ(::symlink("results.csv", link.c_str()), 0);
  const RunResult made = corvane({"batch", kData + "/mixed.csv", "-q", "-o", link});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(readFile(folder + "/results.csv"), readFile(kData + "/mixed.expected.csv"));
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));

  ASSERT_EQ(::symlink("b", (folder + "/a").c_str()), 0);
  ASSERT_EQ(::symlink("a", (folder + "/b").c_str()), 0);
  const RunResult loop = corvane({"batch", kData + "/mixed.csv", "-q", "-o", folder + "/a"});
  EXPECT_EQ(loop.status, 73) << loop.err;
  EXPECT_NE(loop.err.find("Too many levels of symbolic links"), std::string::npos) << loop.err;
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"a", "b", "latest.csv", "results.csv"}));
}

}  // namespace
}  // namespace corvane::test
