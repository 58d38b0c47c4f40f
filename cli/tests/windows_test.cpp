// SPDX-License-Identifier: MIT
// windows_test.cpp - the tool as a Windows process with the handles a console would give it:
// standard output appended to its own input, a run ended part way, devices and folders. Runs
// under wine in the mingw64 build.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A path of the build (a Unix one under wine) as Windows names it.
std::wstring windowsPath(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
  for (wchar_t& c : wide) c = c == L'/' ? L'\\' : c;
  return wide;
}

const std::wstring kTool = windowsPath(CORVANE_TOOL);
const std::wstring kData = windowsPath(CORVANE_CLI_TEST_DATA);

std::wstring tempFolder(const wchar_t* name) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring folder = std::wstring(base) + L"corvane-windows-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" + name;
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::vector<std::wstring> filesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::string readAll(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  std::string text;
  char buffer[65536];
  DWORD n = 0;
  while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &n, nullptr) &&
         n > 0) {
    text.append(buffer, n);
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return text;
}

void writeAll(const std::wstring& path, const std::string& text) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  CloseHandle(file);
}

std::string largeInput() {
  std::string text = "weight,height,age,adc,sex\r\n";
  for (int i = 0; i < 5000; ++i) text += "70,175,30,500,1\r\n";
  return text;
}

HANDLE inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

struct Ran {
  DWORD status = 0;
  std::string err;
};

// The tool with arguments, its standard handles given (null: NUL); its standard error read.
struct Child {
  PROCESS_INFORMATION process{};
  HANDLE errRead = nullptr;
};

Child start(const std::wstring& arguments, HANDLE in, HANDLE out) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE errRead = nullptr, errWrite = nullptr;
  CreatePipe(&errRead, &errWrite, &inherit, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  const HANDLE nul =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 3, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in ? in : nul;
  startup.hStdOutput = out ? out : nul;
  startup.hStdError = errWrite;
  std::wstring command = L"\"" + kTool + L"\" " + arguments;
  Child child;
  EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &child.process))
      << GetLastError();
  CloseHandle(errWrite);
  CloseHandle(nul);
  child.errRead = errRead;
  return child;
}

Ran finish(Child& child) {
  Ran run;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(child.errRead, buffer, sizeof buffer, &n, nullptr) && n > 0)
    run.err.append(buffer, n);
  WaitForSingleObject(child.process.hProcess, INFINITE);
  GetExitCodeProcess(child.process.hProcess, &run.status);
  CloseHandle(child.process.hProcess);
  CloseHandle(child.process.hThread);
  CloseHandle(child.errRead);
  return run;
}

Ran corvane(const std::wstring& arguments, HANDLE in = nullptr, HANDLE out = nullptr) {
  Child child = start(arguments, in, out);
  return finish(child);
}

// `corvane batch in.csv >> in.csv`: the run would read its own output for ever. Wine cannot
// give the volume and index of such an inherited handle: the tool must not take that for
// "another file".
TEST(Windows, StandardOutputAppendedToTheInputIsRefused) {
  const std::wstring folder = tempFolder(L"own-input");
  const std::wstring input = folder + L"\\in.csv";
  const std::string text = largeInput();
  for (const wchar_t* command : {L"batch -q", L"check"}) {
    writeAll(input, text);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE append =
        CreateFileW(input.c_str(), FILE_APPEND_DATA, 7, &inherit, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(append, INVALID_HANDLE_VALUE);
    const Ran run =
        corvane(std::wstring(command) + L" \"" + input + L"\"", nullptr, append);
    CloseHandle(append);
    EXPECT_EQ(run.status, 64u) << run.err;
    EXPECT_NE(run.err.find("the standard output is the input file"), std::string::npos) << run.err;
    EXPECT_TRUE(readAll(input) == text) << "the input changed";
  }
  // Another file as standard output is written as always.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const std::wstring other = folder + L"\\out.csv";
  const HANDLE out =
      CreateFileW(other.c_str(), GENERIC_WRITE, 7, &inherit, CREATE_ALWAYS, 0, nullptr);
  const Ran run = corvane(L"batch \"" + input + L"\" -q", nullptr, out);
  CloseHandle(out);
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_GT(readAll(other).size(), text.size());
}

// Whatever ends a run part way, its hidden temporary file goes: a handler cannot delete a
// file the process still holds open, so the file is marked for deletion from the start.
TEST(Windows, ARunEndedPartWayLeavesNothing) {
  const std::wstring folder = tempFolder(L"ended");
  const std::wstring target = folder + L"\\results.csv";
  writeAll(target, "old\n");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE inRead = nullptr, inWrite = nullptr;
  ASSERT_TRUE(CreatePipe(&inRead, &inWrite, &inherit, 1 << 20));
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  Child child = start(L"batch - -o \"" + target + L"\" --jobs 2", inRead, nullptr);
  CloseHandle(inRead);
  const std::string rows = largeInput();
  DWORD n = 0;
  WriteFile(inWrite, rows.data(), static_cast<DWORD>(rows.size()), &n, nullptr);
  for (int i = 0; i < 500 && filesIn(folder).size() < 2; ++i) Sleep(10);
  EXPECT_EQ(filesIn(folder).size(), 2u) << "no temporary file";
  // The file is marked in the call after the one that creates it, and TerminateProcess cannot
  // be held off: a kill between the two is the one moment that leaves it. The run is well past
  // it a moment later (under wine on a loaded machine the two calls can be milliseconds apart).
  Sleep(200);
  TerminateProcess(child.process.hProcess, 1);
  finish(child);
  CloseHandle(inWrite);
  for (int i = 0; i < 200 && filesIn(folder).size() > 1; ++i) Sleep(10);
  EXPECT_EQ(filesIn(folder), std::vector<std::wstring>{L"results.csv"});
  EXPECT_EQ(readAll(target), "old\n");
  // A run that ends on its own replaces the file and leaves nothing beside it.
  const Ran run = corvane(L"batch \"" + kData + L"\\mixed.csv\" -q -o \"" + target + L"\"");
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(readAll(target), readAll(kData + L"\\mixed.expected.csv"));
  EXPECT_EQ(filesIn(folder), std::vector<std::wstring>{L"results.csv"});
}

TEST(Windows, DevicesFoldersAndFullDisks) {
  const std::wstring mixed = L"\"" + kData + L"\\mixed.csv\"";
  struct Case {
    std::wstring arguments;
    DWORD status;
    const char* message;
  } cases[] = {
      {L"batch " + mixed + L" -q -o NUL", 0, ""},
      {L"batch \"" + kData + L"\" -q", 66, "Is a directory"},
  };
  for (const Case& c : cases) {
    const Ran run = corvane(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Under wine, Linux's /dev/full is a disk that is always full.
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
    const Ran run = corvane(L"batch " + mixed + L" -q -o Z:\\dev\\full");
    EXPECT_EQ(run.status, 74u) << run.err;
    EXPECT_NE(run.err.find("cannot write the output: No space left on device"), std::string::npos)
        << run.err;
  }
}

}  // namespace
