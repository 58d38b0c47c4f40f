// SPDX-License-Identifier: MIT
// host_output.cpp MODE [self] - a host that writes to its real stdout around rejected calls, in
// the way MODE names; host_output_test.cpp runs it and reads what arrives. With "self" the host
// makes the diagnostic line's insertions into std::wcout itself instead of calling the library:
// the plain insertions, the reference the library's bytes are compared with. Exit status 0, 1 with a message on stderr when something the
// host can see itself is wrong, 77 when a locale it needs is missing.
#include <corvane.h>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <ios>
#include <iostream>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

bool self = false;

void reject(double weight = 0, int height = 170) {
  if (self) {
    std::wcout << L"[input params invalid] weight:" << weight << L" height:" << height
               << L" age:" << 30 << L" adc:" << 500 << L" sex:" << 1 << std::endl;
    return;
  }
  const std::unique_ptr<BodyfatResults> r(getBodyfatResults(weight, height, 30, 500, 1));
  if (r->sex != 0) throw std::runtime_error("the call was not rejected");
}

void require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

bool unoriented() { return std::fwide(stdout, 0) == 0; }

#if defined(__unix__)
bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A host's own stream buffer: it keeps what std::wcout inserts (ASCII here) and writes it to
// stdout's descriptor only when flushed.
class DescriptorBuffer : public std::wstreambuf {
 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      pending_ += static_cast<char>(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    const bool written = writeAll(STDOUT_FILENO, pending_);
    pending_.clear();
    return written ? 0 : -1;
  }

 private:
  std::string pending_;
};
#endif

void run(const std::string& mode) {
  if (mode == "printf-after") {
    reject();
    std::printf("host printf\n");
  } else if (mode == "wprintf-after") {
    reject();
    require(std::wprintf(L"host wprintf\n") > 0, "wprintf failed after the call");
  } else if (mode == "cout-after") {
    reject();
    std::cout << "host cout" << std::endl;
    require(std::cout.good(), "std::cout failed after the call");
  } else if (mode == "wcout-after") {
    reject();
    std::wcout << L"host wcout" << std::endl;
    require(std::wcout.good(), "std::wcout failed after the call");
  } else if (mode == "printf-before") {
    std::printf("host printf\n");
    reject();
    require(std::wcout.good(), "std::wcout failed in the call");
    std::printf("host printf\n");
  } else if (mode == "twice") {
    reject();
    reject(220.0001, 271);
    std::printf("host printf\n");
  } else if (mode == "unsynchronised") {
    std::ios_base::sync_with_stdio(false);
    reject();
    require(unoriented(), "stdout was oriented by the call");
    require(std::wprintf(L"host wprintf\n") > 0, "wprintf failed after the call");
  } else if (mode == "redirected") {
    std::wostringstream sink;
    std::wstreambuf* previous = std::wcout.rdbuf(sink.rdbuf());
    reject();
    std::wcout.rdbuf(previous);
    require(sink.str() == L"[input params invalid] weight:0 height:170 age:30 adc:500 sex:1\n",
            "the line did not land in the host's buffer");
    require(unoriented(), "stdout was oriented by the call");
    require(std::wprintf(L"host wprintf\n") > 0, "wprintf failed after the call");
  } else if (mode == "ps_AF") {
    // The Arabic separators are two bytes each in UTF-8: a cut to one byte per wide character
    // shows here.
    if (!std::setlocale(LC_ALL, "ps_AF.UTF-8")) std::exit(77);
    std::wcout.imbue(std::locale("ps_AF.UTF-8"));
    reject(1234.5);
    std::wcout << L"host wcout" << std::endl;
  } else if (mode == "unencodable") {
    // The C library's LC_CTYPE stays "C", which has no bytes for the Arabic separators.
    try {
      std::wcout.imbue(std::locale("ps_AF.UTF-8"));
    } catch (const std::runtime_error&) {
      std::exit(77);
    }
    reject(1234.5);
    std::wcout << L"host wcout" << std::endl;
  } else if (mode == "formatted") {
    // The whole formatting state of std::wcout, and the width reset after the first piece.
    std::wcout << std::fixed << std::showpos;
    std::wcout.precision(2);
    std::wcout.fill(L'*');
    std::wcout.width(40);
    reject(1.5, 0);
    const std::streamsize width = std::wcout.width();
    std::wcout << std::noshowpos << L"width " << width << std::endl;
#if defined(__unix__)
  } else if (mode == "wide-exit" || mode == "unsynchronised-exit" || mode == "own-buffer-exit") {
    // The line goes through std::wcout's buffer: stdout already wide, std::wcout on a buffer
    // of its own, or on the host's buffer that writes to the descriptor when flushed. The host
    // then writes to the descriptor itself and ends with _exit, which flushes nothing: the line
    // arrives only if the call flushed it.
    DescriptorBuffer own;
    if (mode == "wide-exit") {
      require(std::fwide(stdout, 1) > 0, "stdout did not become wide");
    } else if (mode == "unsynchronised-exit") {
      std::ios_base::sync_with_stdio(false);
    } else {
      std::wcout.rdbuf(&own);
    }
    reject();
    require(writeAll(STDOUT_FILENO, "host write\n"), "the host's write failed");
    _exit(0);
  } else if (mode == "full-disk") {
    // A failed write sets badbit, and throws if the host asked for that.
    const int full = open("/dev/full", O_WRONLY);
    require(full >= 0 && dup2(full, STDOUT_FILENO) == STDOUT_FILENO, "cannot open /dev/full");
    std::wcout.exceptions(std::ios_base::badbit);
    bool thrown = false;
    try {
      reject();
    } catch (const std::ios_base::failure&) {
      thrown = true;
    }
    require(thrown, "no std::ios_base::failure from a failed write");
    require(std::wcout.bad(), "std::wcout is not bad after a failed write");
#endif
  } else if (mode == "threads") {
    // Thread t rejects height 100 + t: every line must arrive whole.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < 200; ++i) reject(0, 100 + t);
      });
    }
    for (std::thread& t : threads) t.join();
    std::printf("host printf\n");
  } else {
    throw std::runtime_error("unknown mode " + mode);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MODE [self]\n", argv[0]);
    return 2;
  }
  self = argc > 2 && std::strcmp(argv[2], "self") == 0;
  try {
    run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
