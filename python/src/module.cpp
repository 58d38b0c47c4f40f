// SPDX-License-Identifier: MIT
// module.cpp - corvane._corvane: the C interface for Python, one record or whole columns.
//
// Only the mechanics live here (calling the library, converting columns, threads, signals);
// names, the Record class and the error messages are in the Python package above it.
#include <corvane_c.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <langinfo.h>
#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
#define CORVANE_NUMERIC_CHARSET 1
#endif

namespace py = pybind11;

namespace {

constexpr int kResults = CORVANE_RESULT_COUNT;
constexpr int kInputs = CORVANE_INPUT_COUNT;

// ---- Texts ------------------------------------------------------------------------------

// The charset of the numeric locale, in which the library writes its separator. It need not
// be LC_CTYPE's: under LC_CTYPE=C with LC_NUMERIC=ps_AF.UTF-8 the separator is UTF-8, and
// decoding it as LC_CTYPE's ASCII gives lone surrogates that no str can encode.
std::string numericCharset() {
#if CORVANE_NUMERIC_CHARSET
  const char* name = setlocale(LC_NUMERIC, nullptr);
  if (name == nullptr) return std::string();
  locale_t numeric = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (numeric == static_cast<locale_t>(0)) return std::string();
  std::string charset = nl_langinfo_l(CODESET, numeric);
  freelocale(numeric);
  return charset;
#else
  return std::string();
#endif
}

// The record's texts as str. Only a locale's separator can be other than ASCII.
class TextDecoder {
 public:
  py::object operator()(const char* text) {
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length; ++i) {
      if (static_cast<unsigned char>(text[i]) >= 0x80) return decode(text, length);
    }
    return py::str(text, length);
  }

 private:
  py::object decode(const char* text, std::size_t length) {
    if (!charsetRead_) {
      charset_ = numericCharset();
      charsetRead_ = true;
    }
    const auto size = static_cast<Py_ssize_t>(length);
    if (!charset_.empty()) {
      PyObject* decoded = PyUnicode_Decode(text, size, charset_.c_str(), "strict");
      if (decoded != nullptr) return py::reinterpret_steal<py::object>(decoded);
      PyErr_Clear();  // a charset Python has no codec for: the locale's own decoding below
    }
    PyObject* decoded = PyUnicode_DecodeLocaleAndSize(text, size, "surrogateescape");
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(decoded);
  }

  std::string charset_;
  bool charsetRead_ = false;
};

// (status, values, texts, obesity_level): the record's sixteen values as counts of tenths or
// plain numbers, and its texts. A rejected call gives its status bits and nothing else.
py::tuple compute(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                  std::int32_t sex, bool point) {
  corvane_record record;
  const unsigned status =
      corvane_compute(weight, height, age, adc, sex, point ? CORVANE_POINT : 0u, &record);
  if (status != 0) return py::make_tuple(status, py::none(), py::none(), py::none());
  py::tuple values(kResults);
  py::tuple texts(kResults);
  TextDecoder decode;
  for (int i = 0; i < kResults; ++i) {
    values[static_cast<std::size_t>(i)] = py::int_(record.value[i]);
    texts[static_cast<std::size_t>(i)] = decode(record.text[i]);
  }
  return py::make_tuple(0u, values, texts, record.obesity_level);
}

// A C function that fills a buffer under corvane_format's contract, as str.
template <typename F>
py::str sentence(F write) {
  const std::size_t length = write(nullptr, 0);
  std::string text(length + 1, '\0');
  write(&text[0], text.size());
  text.resize(length);
  return py::str(text);
}

py::str describeRejection(unsigned status, double weight, std::int32_t height, std::int32_t age,
                          std::int32_t adc, std::int32_t sex) {
  return sentence([&](char* buffer, std::size_t size) {
    return corvane_describe_rejection(status, weight, height, age, adc, sex, buffer, size);
  });
}

py::str describeRejectedInput(int input, const std::string& value) {
  if (input < 0 || input >= kInputs) throw std::invalid_argument("no such input");
  return sentence([&](char* buffer, std::size_t size) {
    return corvane_describe_rejected_input(static_cast<corvane_input>(input), value.c_str(),
                                           buffer, size);
  });
}

// ---- Sex as text ------------------------------------------------------------------------

// The tool's spellings of sex, by the tool's rule: spaces and tabs around it are ignored;
// m or male, f or female in any case; or a whole number (a sign, digits, and only zeros after
// a point). False for anything else. A number beyond 64 bits saturates: out of range anyway.
template <typename Char>
bool parseSex(const Char* s, std::size_t n, std::int64_t& out) {
  const auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  while (n > 0 && blank(s[0])) {
    ++s;
    --n;
  }
  while (n > 0 && blank(s[n - 1])) --n;
  const auto is = [&](const char* word) {
    const std::size_t length = std::strlen(word);
    if (length != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      Char c = s[i];
      if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
      if (c != static_cast<Char>(word[i])) return false;
    }
    return true;
  };
  if (is("m") || is("male")) {
    out = 1;
    return true;
  }
  if (is("f") || is("female")) {
    out = 2;
    return true;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == Char('+') || s[i] == Char('-'))) {
    negative = s[i] == Char('-');
    ++i;
  }
  const std::size_t first = i;
  std::uint64_t magnitude = 0;
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  for (; i < n && s[i] >= Char('0') && s[i] <= Char('9'); ++i) {
    const auto digit = static_cast<std::uint64_t>(s[i] - Char('0'));
    magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
  }
  if (i == first) return false;
  if (i < n && s[i] == Char('.')) {
    for (++i; i < n && s[i] == Char('0');) ++i;
  }
  if (i != n) return false;
  if (negative) {
    out = magnitude >= kLimit ? std::numeric_limits<std::int64_t>::min()
                              : -static_cast<std::int64_t>(magnitude);
  } else {
    out = magnitude >= kLimit ? std::numeric_limits<std::int64_t>::max()
                              : static_cast<std::int64_t>(magnitude);
  }
  return true;
}

bool parseSexObject(PyObject* text, std::int64_t& out) {
  const auto n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
  const void* data = PyUnicode_DATA(text);
  switch (PyUnicode_KIND(text)) {
    case PyUnicode_1BYTE_KIND:
      return parseSex(static_cast<const Py_UCS1*>(data), n, out);
    case PyUnicode_2BYTE_KIND:
      return parseSex(static_cast<const Py_UCS2*>(data), n, out);
    default:
      return parseSex(static_cast<const Py_UCS4*>(data), n, out);
  }
}

// The spellings parseSex takes, in the words of the tool's message for any other text.
constexpr const char* kSexSpellings = "1, 2, m, f, male or female";

// The sex a str spells, or None.
py::object parseSexText(const py::str& text) {
  std::int64_t code = 0;
  if (!parseSexObject(text.ptr(), code)) return py::none();
  return py::int_(code);
}

bool fitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

// ---- Columns that are not numbers -------------------------------------------------------

// Conversions hold the GIL: Ctrl-C is looked at every so many elements.
constexpr std::size_t kSignalEvery = 1 << 16;

void checkSignals(std::size_t i) {
  if (i % kSignalEvery == kSignalEvery - 1 && PyErr_CheckSignals() != 0) {
    throw py::error_already_set();
  }
}

// (values, rejected) of a 1-D numpy array of sex texts (dtype U): int32 codes, and true where
// the text is no spelling of sex or a number beyond 32 bits.
py::tuple sexTexts(const py::array& a) {
  if (a.ndim() != 1 || a.dtype().kind() != 'U') throw std::invalid_argument("1-D str array");
  const auto rows = static_cast<std::size_t>(a.shape(0));
  const std::size_t width = static_cast<std::size_t>(a.itemsize()) / 4;
  py::array_t<std::int32_t> values(static_cast<py::ssize_t>(rows));
  py::array_t<bool> rejected(static_cast<py::ssize_t>(rows));
  std::int32_t* v = values.mutable_data();
  bool* r = rejected.mutable_data();
  const char* base = static_cast<const char*>(a.data());
  std::vector<std::uint32_t> text(width);
  for (std::size_t i = 0; i < rows; ++i) {
    std::memcpy(text.data(), base + static_cast<std::ptrdiff_t>(i) * a.strides(0), width * 4);
    std::size_t n = width;
    while (n > 0 && text[n - 1] == 0) --n;  // numpy pads with NULs
    std::int64_t code = 0;
    const bool ok = parseSex(text.data(), n, code) && fitsInt32(code);
    v[i] = ok ? static_cast<std::int32_t>(code) : 0;
    r[i] = !ok;
    checkSignals(i);
  }
  return py::make_tuple(values, rejected);
}

// A C value converted from one object, or nothing: false when the row is rejected.
bool weightOf(PyObject* item, double& out) {
  if (PyFloat_Check(item)) {
    out = PyFloat_AS_DOUBLE(item);
    return true;
  }
  out = PyLong_AsDouble(item);
  if (out == -1.0 && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();  // an int beyond every double
    return false;
  }
  return true;
}

bool wholeOf(PyObject* item, std::int32_t& out) {
  if (PyFloat_Check(item)) {
    const double d = PyFloat_AS_DOUBLE(item);
    // Both bounds are exact doubles; NaN fails every comparison.
    if (!(d >= -2147483648.0 && d < 2147483648.0) || std::trunc(d) != d) return false;
    out = static_cast<std::int32_t>(d);
    return true;
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(item, &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || !fitsInt32(v)) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// (values, rejected) of a 1-D object array holding input `input`: float64 for the weight,
// int32 for the others, and true where the row is rejected. Floats, ints, None, `na` (pandas'
// NA) and, for the sex, str are read here; any other object goes through `scalar`, the
// package's conversion of one value, which returns the C value, or None for a rejected one,
// or raises TypeError.
py::tuple objects(const py::array& a, int input, const py::object& na, const py::object& scalar) {
  if (a.ndim() != 1 || a.dtype().kind() != 'O') throw std::invalid_argument("1-D object array");
  const auto rows = static_cast<std::size_t>(a.shape(0));
  const bool weight = input == CORVANE_WEIGHT;
  const bool sex = input == CORVANE_SEX;
  py::array values = weight ? py::array(py::array_t<double>(static_cast<py::ssize_t>(rows)))
                            : py::array(py::array_t<std::int32_t>(static_cast<py::ssize_t>(rows)));
  py::array_t<bool> rejected(static_cast<py::ssize_t>(rows));
  auto* doubles = static_cast<double*>(values.mutable_data());
  auto* integers = static_cast<std::int32_t*>(values.mutable_data());
  bool* r = rejected.mutable_data();
  const char* base = static_cast<const char*>(a.data());
  for (std::size_t i = 0; i < rows; ++i) {
    PyObject* item;
    std::memcpy(&item, base + static_cast<std::ptrdiff_t>(i) * a.strides(0), sizeof item);
    py::object converted;  // keeps what scalar returned alive while it is read
    bool ok = false;
    if (item == Py_None || item == na.ptr()) {
      ok = false;
    } else if (PyFloat_Check(item) || PyLong_CheckExact(item)) {
      ok = weight ? weightOf(item, doubles[i]) : wholeOf(item, integers[i]);
    } else if (sex && PyUnicode_Check(item)) {
      std::int64_t code = 0;
      ok = parseSexObject(item, code) && fitsInt32(code);
      integers[i] = ok ? static_cast<std::int32_t>(code) : 0;
    } else {
      converted = scalar(py::handle(item));
      if (!converted.is_none()) {
        ok = weight ? weightOf(converted.ptr(), doubles[i]) : wholeOf(converted.ptr(), integers[i]);
      }
    }
    if (!ok) {
      if (weight) {
        doubles[i] = 0;
      } else {
        integers[i] = 0;
      }
    }
    r[i] = !ok;
    checkSignals(i);
  }
  return py::make_tuple(values, rejected);
}

// ---- Columns of numbers -----------------------------------------------------------------

// One input column as the library takes it: a base pointer and a byte stride (0 for a scalar
// broadcast over the rows), with its element type.
struct Column {
  const char* data;
  std::ptrdiff_t stride;
  char kind;  // 'f', 'i' or 'u', as numpy names them
  int size;   // bytes per element
};

// Rows rejected by the package (a missing, masked or fractional value): bool, one byte each.
struct Mask {
  const char* data;  // nullptr: no row rejected
  std::ptrdiff_t stride;
};

// One result column: float64, or int64 for a whole-number result (0 in rejected rows).
struct Output {
  char* data;  // nullptr: not written
  bool integer;
};

void checkLength(const py::array& a, const char* name, std::size_t rows) {
  if (a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != rows) {
    throw std::invalid_argument(std::string(name) + ": expected one dimension of the row count");
  }
}

Column column(const py::array& a, const char* name, std::size_t rows) {
  checkLength(a, name, rows);
  const char kind = a.dtype().kind();
  const int size = static_cast<int>(a.itemsize());
  const bool supported = (kind == 'f' && (size == 4 || size == 8)) ||
                         ((kind == 'i' || kind == 'u') && (size == 1 || size == 2 || size == 4 ||
                                                           size == 8));
  // The package converts any other dtype and byte order first; this only guards the reads.
  if (!supported || !a.dtype().attr("isnative").cast<bool>()) {
    throw std::invalid_argument(std::string(name) + ": unsupported dtype");
  }
  return Column{static_cast<const char*>(a.data()), a.strides(0), kind, size};
}

Mask mask(const py::object& m, const char* name, std::size_t rows) {
  if (m.is_none()) return Mask{nullptr, 0};
  const auto a = py::reinterpret_borrow<py::array>(m);
  checkLength(a, name, rows);
  if (a.dtype().kind() != 'b') throw std::invalid_argument(std::string(name) + ": mask not bool");
  return Mask{static_cast<const char*>(a.data()), a.strides(0)};
}

template <typename T>
T* outputArray(const py::object& o, const char* name, std::size_t rows) {
  if (o.is_none()) return nullptr;
  auto a = py::reinterpret_borrow<py::array>(o);
  checkLength(a, name, rows);
  if (!py::isinstance<py::array_t<T>>(a) || !a.writeable() ||
      (rows > 1 && a.strides(0) != static_cast<py::ssize_t>(sizeof(T)))) {
    throw std::invalid_argument(std::string(name) + ": not a writable contiguous array of its dtype");
  }
  return static_cast<T*>(a.mutable_data());
}

Output output(const py::object& o, int result, std::size_t rows) {
  const auto r = static_cast<corvane_result>(result);
  const double scale = corvane_result_scale(r);
  const char* name = corvane_result_name(r);
  if (!o.is_none() && scale == 1 &&
      py::isinstance<py::array_t<std::int64_t>>(py::reinterpret_borrow<py::array>(o))) {
    return Output{reinterpret_cast<char*>(outputArray<std::int64_t>(o, name, rows)), true};
  }
  return Output{reinterpret_cast<char*>(outputArray<double>(o, name, rows)), false};
}

template <typename T>
T element(const Column& c, std::size_t row) {
  T value;
  std::memcpy(&value, c.data + static_cast<std::ptrdiff_t>(row) * c.stride, sizeof value);
  return value;
}

// Calls f(k, value) for rows begin .. begin + count. A contiguous column gets a loop of its own,
// which the compiler vectorises; a strided one (a slice, a broadcast scalar) reads at its stride.
template <typename T, typename F>
void forEach(const Column& c, std::size_t begin, std::size_t count, F f) {
  if (c.stride == static_cast<std::ptrdiff_t>(sizeof(T))) {
    const char* data = c.data + static_cast<std::ptrdiff_t>(begin * sizeof(T));
    for (std::size_t k = 0; k < count; ++k) {
      T value;
      std::memcpy(&value, data + k * sizeof(T), sizeof value);
      f(k, value);
    }
  } else {
    for (std::size_t k = 0; k < count; ++k) f(k, element<T>(c, begin + k));
  }
}

template <typename T>
void toDoubleTyped(const Column& c, std::size_t begin, std::size_t count, double* out) {
  forEach<T>(c, begin, count, [out](std::size_t k, T v) { out[k] = static_cast<double>(v); });
}

// Calls f with a value of the column's element type, to pick the typed loop.
template <typename F>
void withElementType(const Column& c, F f) {
  if (c.kind == 'f') {
    if (c.size == 4) return f(float{});
    return f(double{});
  }
  const bool isSigned = c.kind == 'i';
  switch (c.size) {
    case 1: return isSigned ? f(std::int8_t{}) : f(std::uint8_t{});
    case 2: return isSigned ? f(std::int16_t{}) : f(std::uint16_t{});
    case 4: return isSigned ? f(std::int32_t{}) : f(std::uint32_t{});
    default: return isSigned ? f(std::int64_t{}) : f(std::uint64_t{});
  }
}

void toDouble(const Column& c, std::size_t begin, std::size_t count, double* out) {
  withElementType(c, [&](auto type) { toDoubleTyped<decltype(type)>(c, begin, count, out); });
}

// A whole number in the 32-bit range passes unchanged; anything else (a fraction, NaN, a value
// that would wrap) is marked with the input's rejection bit instead of being truncated.
template <typename T>
void toInt32Typed(const Column& c, std::size_t begin, std::size_t count, std::int32_t* out,
                  unsigned* bad, unsigned bit) {
  forEach<T>(c, begin, count, [out, bad, bit](std::size_t k, T v) {
    bool whole;
    if constexpr (std::is_floating_point_v<T>) {
      // In double, where both bounds are exact (2^31 - 1 as a float would round up to 2^31).
      const double d = static_cast<double>(v);
      whole = d >= -2147483648.0 && d < 2147483648.0 && std::trunc(d) == d;
    } else if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
      whole = true;
    } else if constexpr (std::is_signed_v<T>) {
      whole = v >= std::numeric_limits<std::int32_t>::min() &&
              v <= std::numeric_limits<std::int32_t>::max();
    } else {
      whole = v <= static_cast<T>(std::numeric_limits<std::int32_t>::max());
    }
    out[k] = whole ? static_cast<std::int32_t>(v) : 0;
    bad[k] |= whole ? 0u : bit;
  });
}

void toInt32(const Column& c, std::size_t begin, std::size_t count, std::int32_t* out,
             unsigned* bad, unsigned bit) {
  withElementType(c, [&](auto type) {
    toInt32Typed<decltype(type)>(c, begin, count, out, bad, bit);
  });
}

struct Job {
  Column in[kInputs];
  Mask rejected[kInputs];
  Output result[kResults];
  std::int8_t* obesity;
  std::uint8_t* status;
  std::size_t rows;
  std::atomic<std::size_t> nextBlock{0};
  std::atomic<bool> stop{false};
};

// The column's rows from `first` as the library reads them, in place, when it holds T natively
// and contiguously (numpy's arrays of that dtype are), else nullptr.
template <typename T>
const T* inPlace(const Column& c, std::size_t first) {
  const bool same = c.kind == (std::is_floating_point_v<T> ? 'f' : 'i') && c.size == sizeof(T);
  if (!same || c.stride != static_cast<std::ptrdiff_t>(sizeof(T)) ||
      reinterpret_cast<std::uintptr_t>(c.data) % alignof(T) != 0) {
    return nullptr;
  }
  return reinterpret_cast<const T*>(c.data) + first;
}

// Rows in chunks small enough that inputs converted here stay in the first-level cache until
// the library reads them; a block whose inputs the library reads in place, with nothing for
// the package to reject, is one call.
constexpr std::size_t kChunk = 256;

void computeRows(const Job& job, std::size_t begin, std::size_t end) {
  double weight[kChunk];
  std::int32_t integer[4][kChunk];
  unsigned bad[kChunk];
  std::uint8_t status[kChunk];
  double whole[kResults][kChunk];  // the int64 results' values, as the library gives them
  static constexpr unsigned kBits[kInputs] = {CORVANE_BAD_WEIGHT, CORVANE_BAD_HEIGHT,
                                              CORVANE_BAD_AGE, CORVANE_BAD_ADC, CORVANE_BAD_SEX};
  bool direct = inPlace<double>(job.in[0], 0) != nullptr;
  for (int i = 0; i < 4; ++i) direct = direct && inPlace<std::int32_t>(job.in[i + 1], 0);
  for (int i = 0; i < kInputs; ++i) direct = direct && job.rejected[i].data == nullptr;
  for (int r = 0; r < kResults; ++r) direct = direct && !job.result[r].integer;
  const std::size_t chunk = direct ? end - begin : kChunk;

  for (std::size_t first = begin; first < end; first += chunk) {
    const std::size_t count = std::min(end - first, chunk);
    // Inputs: in place, or converted with the package's own rejections in bad.
    bool checked = false;
    const double* w = inPlace<double>(job.in[0], first);
    if (w == nullptr) {
      toDouble(job.in[0], first, count, weight);
      w = weight;
    }
    const std::int32_t* ints[4];
    for (int i = 0; i < 4; ++i) {
      ints[i] = inPlace<std::int32_t>(job.in[i + 1], first);
      if (ints[i] != nullptr) continue;
      if (!checked) std::memset(bad, 0, count * sizeof bad[0]);
      checked = true;
      toInt32(job.in[i + 1], first, count, integer[i], bad, kBits[i + 1]);
      ints[i] = integer[i];
    }
    for (int i = 0; i < kInputs; ++i) {
      const Mask& m = job.rejected[i];
      if (m.data == nullptr) continue;
      if (!checked) std::memset(bad, 0, count * sizeof bad[0]);
      checked = true;
      for (std::size_t k = 0; k < count; ++k) {
        if (m.data[static_cast<std::ptrdiff_t>(first + k) * m.stride] != 0) bad[k] |= kBits[i];
      }
    }

    // The float64 results straight into their arrays, the int64 ones through `whole`.
    double* results[kResults];
    for (int r = 0; r < kResults; ++r) {
      const Output& out = job.result[r];
      results[r] = out.data == nullptr ? nullptr
                   : out.integer       ? whole[r]
                                       : reinterpret_cast<double*>(out.data) + first;
    }
    std::int8_t* obesity = job.obesity != nullptr ? job.obesity + first : nullptr;
    // A direct block has no rejection of the package's to add and no int64 result to blank,
    // so it needs no status of its own.
    std::uint8_t* rowStatus = job.status != nullptr ? job.status + first
                              : direct              ? nullptr
                                                    : status;
    corvane_compute_columns(count, w, ints[0], ints[1], ints[2], ints[3], CORVANE_POINT,
                            results, obesity, rowStatus);

    // Rows the package rejects: the status bits of their inputs, no values.
    if (checked) {
      for (std::size_t k = 0; k < count; ++k) {
        if (bad[k] == 0) continue;
        rowStatus[k] = static_cast<std::uint8_t>(rowStatus[k] | bad[k]);
        if (obesity != nullptr) obesity[k] = -1;
        for (double* column : results) {
          if (column != nullptr) column[k] = std::numeric_limits<double>::quiet_NaN();
        }
      }
    }

    // int64 results: whole numbers, 0 in rejected rows.
    for (int r = 0; r < kResults; ++r) {
      const Output& out = job.result[r];
      if (out.data == nullptr || !out.integer) continue;
      std::int64_t* column = reinterpret_cast<std::int64_t*>(out.data) + first;
      for (std::size_t k = 0; k < count; ++k) {
        column[k] = rowStatus[k] != 0 ? 0 : static_cast<std::int64_t>(whole[r][k]);
      }
    }
  }
}

// Threads take blocks of rows in turn until none is left, so a slow thread delays the call
// by one block at most, and the calling thread looks for Ctrl-C between its blocks.
constexpr std::size_t kBlock = 1 << 14;
constexpr auto kSignalInterval = std::chrono::milliseconds(20);

bool takeBlock(Job& job, std::size_t& begin, std::size_t& end) {
  if (job.stop.load(std::memory_order_relaxed)) return false;
  const std::size_t block = job.nextBlock.fetch_add(1, std::memory_order_relaxed);
  if (block >= (job.rows + kBlock - 1) / kBlock) return false;
  begin = block * kBlock;
  end = std::min(job.rows, begin + kBlock);
  return true;
}

void work(Job& job) {
  std::size_t begin, end;
  while (takeBlock(job, begin, end)) computeRows(job, begin, end);
}

// Writes the rows of five 1-D input columns of one length (strides of 0 broadcast a scalar)
// into the given outputs: sixteen result arrays (float64, or int64 for a whole-number result;
// None skips one), obesity_level (int8) and status (uint8). masks: per input, a bool array
// of the rows the package rejects, or None. The GIL is released meanwhile; a signal handler
// that raises (Ctrl-C) stops every thread within a block and the exception propagates, the
// outputs then holding the rows done so far.
void computeMany(const py::tuple& inputs, const py::tuple& masks, const py::tuple& results,
                 const py::object& obesity, const py::object& status, std::size_t rows,
                 int threads) {
  if (threads < 1) throw std::invalid_argument("threads must be at least 1");
  if (inputs.size() != kInputs || masks.size() != kInputs || results.size() != kResults) {
    throw std::invalid_argument("five inputs, five masks and sixteen results");
  }
  Job job;
  for (int i = 0; i < kInputs; ++i) {
    const char* name = corvane_input_name(static_cast<corvane_input>(i));
    job.in[i] = column(inputs[static_cast<std::size_t>(i)].cast<py::array>(), name, rows);
    job.rejected[i] = mask(masks[static_cast<std::size_t>(i)], name, rows);
  }
  for (int r = 0; r < kResults; ++r) {
    job.result[r] = output(results[static_cast<std::size_t>(r)], r, rows);
  }
  job.obesity = outputArray<std::int8_t>(obesity, "obesity_level", rows);
  job.status = outputArray<std::uint8_t>(status, "status", rows);
  job.rows = rows;

  // The arrays stay referenced by the caller's frame, so their buffers outlive the threads
  // while the GIL is released.
  bool interrupted = false;
  PyThreadState* state = PyEval_SaveThread();
  const std::size_t blocks = (rows + kBlock - 1) / kBlock;
  const std::size_t helpers =
      blocks == 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(threads), blocks) - 1;
  std::vector<std::thread> workers;
  try {
    workers.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) workers.emplace_back(work, std::ref(job));
  } catch (const std::exception&) {
    // No more threads (a process or memory limit): those that started, and this one, take
    // every block between them.
  }
  auto checked = std::chrono::steady_clock::now();
  std::size_t begin, end;
  while (takeBlock(job, begin, end)) {
    computeRows(job, begin, end);
    const auto now = std::chrono::steady_clock::now();
    if (now - checked >= kSignalInterval) {
      checked = now;
      PyEval_RestoreThread(state);
      interrupted = PyErr_CheckSignals() != 0;
      state = PyEval_SaveThread();
      if (interrupted) job.stop.store(true, std::memory_order_relaxed);
    }
  }
  for (std::thread& w : workers) w.join();
  PyEval_RestoreThread(state);
  if (interrupted) throw py::error_already_set();
}

// The bytes an array's elements span, [first, last).
std::pair<std::uintptr_t, std::uintptr_t> span(const py::array& a) {
  const auto base = reinterpret_cast<std::uintptr_t>(a.data());
  if (a.size() == 0) return {base, base};
  std::intptr_t low = 0, high = 0;
  for (py::ssize_t d = 0; d < a.ndim(); ++d) {
    const auto reach = static_cast<std::intptr_t>(a.shape(d) - 1) * a.strides(d);
    (reach < 0 ? low : high) += reach;
  }
  return {base + low, base + high + static_cast<std::uintptr_t>(a.itemsize())};
}

// The first (output, input) pair of indices whose spans overlap, or None: what
// numpy.may_share_memory tells, for every pair in one call.
py::object firstOverlap(const py::tuple& outputs, const py::tuple& inputs) {
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> in;
  for (const py::handle a : inputs) in.push_back(span(a.cast<py::array>()));
  for (std::size_t o = 0; o < outputs.size(); ++o) {
    const auto out = span(outputs[o].cast<py::array>());
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (out.first < in[i].second && in[i].first < out.second) return py::make_tuple(o, i);
    }
  }
  return py::none();
}

// ---- Copies ------------------------------------------------------------------------------

// Copies each contiguous source array into its target of the same size, the bytes split over
// at most `threads` threads with the GIL released: a DataFrame's own copy of its columns
// then costs what the results' computation does, not more.
void copyColumns(const py::tuple& sources, const py::tuple& targets, int threads) {
  if (sources.size() != targets.size()) throw std::invalid_argument("one target per source");
  struct Piece {
    const char* from;
    char* to;
    std::size_t bytes;
  };
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto from = sources[i].cast<py::array>();
    auto to = targets[i].cast<py::array>();
    const auto bytes = static_cast<std::size_t>(from.nbytes());
    if (!(from.flags() & py::array::c_style) || !(to.flags() & py::array::c_style) ||
        !to.writeable() || static_cast<std::size_t>(to.nbytes()) != bytes) {
      throw std::invalid_argument("contiguous arrays of one size");
    }
    for (std::size_t done = 0; done < bytes; done += kPiece) {
      pieces.push_back(Piece{static_cast<const char*>(from.data()) + done,
                             static_cast<char*>(to.mutable_data()) + done,
                             std::min(kPiece, bytes - done)});
    }
  }
  std::atomic<std::size_t> next{0};
  const auto copy = [&]() {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < pieces.size();) {
      std::memcpy(pieces[i].to, pieces[i].from, pieces[i].bytes);
    }
  };
  py::gil_scoped_release release;
  std::vector<std::thread> workers;
  const std::size_t helpers =
      std::min(static_cast<std::size_t>(std::max(threads, 1)), pieces.size() + 1) - 1;
  try {
    for (std::size_t t = 0; t < helpers; ++t) workers.emplace_back(copy);
  } catch (const std::exception&) {
    // Fewer threads: the others take what is left.
  }
  copy();
  for (std::thread& w : workers) w.join();
}

// ---- The library's facts ----------------------------------------------------------------

py::tuple inputTable() {
  py::list table;
  for (int i = 0; i < kInputs; ++i) {
    const auto input = static_cast<corvane_input>(i);
    table.append(py::make_tuple(corvane_input_name(input), corvane_input_unit(input),
                                corvane_input_range(input), corvane_input_lowest(input),
                                corvane_input_highest(input),
                                corvane_input_lowest_excluded(input) != 0,
                                corvane_input_whole(input) != 0));
  }
  return py::tuple(table);
}

py::tuple resultTable() {
  py::list table;
  for (int r = 0; r < kResults; ++r) {
    const auto result = static_cast<corvane_result>(r);
    table.append(py::make_tuple(
        corvane_result_name(result), corvane_result_unit(result), corvane_result_scale(result),
        static_cast<int>(corvane_result_reduction(result)),
        corvane_result_may_be_negative(result) != 0, corvane_result_formula_from_age(result),
        corvane_result_fixed_value(result), corvane_result_title(result),
        corvane_result_meaning(result), corvane_result_range(result)));
  }
  return py::tuple(table);
}

}  // namespace

PYBIND11_MODULE(_corvane, m) {
  m.doc() = "The corvane C interface; use the corvane package, not this module.";
  m.def("compute", &compute, py::arg("weight"), py::arg("height"), py::arg("age"),
        py::arg("adc"), py::arg("sex"), py::arg("point"),
        "(status, values, texts, obesity_level) of one measurement.");
  m.def("compute_many", &computeMany, py::arg("inputs"), py::arg("masks"), py::arg("results"),
        py::arg("obesity_level"), py::arg("status"), py::arg("rows"), py::arg("threads"),
        "Writes the rows of 1-D columns of one length into the given outputs.");
  m.def("first_overlap", &firstOverlap, py::arg("outputs"), py::arg("inputs"),
        "The first (output, input) indices of arrays whose memory overlaps, or None.");
  m.def("describe_rejection", &describeRejection, py::arg("status"), py::arg("weight"),
        py::arg("height"), py::arg("age"), py::arg("adc"), py::arg("sex"),
        "corvane_describe_rejection.");
  m.def("describe_rejected_input", &describeRejectedInput, py::arg("input"), py::arg("value"),
        "corvane_describe_rejected_input.");
  m.def("parse_sex", &parseSexText, py::arg("text"), "The sex a str spells, or None.");
  m.def("sex_texts", &sexTexts, py::arg("texts"), "(codes, rejected) of a 1-D str array.");
  m.def("objects", &objects, py::arg("objects"), py::arg("input"), py::arg("na"),
        py::arg("scalar"), "(values, rejected) of a 1-D object array.");
  m.def("copy_columns", &copyColumns, py::arg("sources"), py::arg("targets"),
        py::arg("threads"), "Copies contiguous arrays into targets of their size.");
  m.attr("SEX_SPELLINGS") = kSexSpellings;
  m.attr("INPUTS") = inputTable();
  m.attr("RESULTS") = resultTable();
  m.attr("BAD_WEIGHT") = CORVANE_BAD_WEIGHT;
  m.attr("BAD_HEIGHT") = CORVANE_BAD_HEIGHT;
  m.attr("BAD_AGE") = CORVANE_BAD_AGE;
  m.attr("BAD_ADC") = CORVANE_BAD_ADC;
  m.attr("BAD_SEX") = CORVANE_BAD_SEX;
  m.attr("TRUNCATED") = static_cast<int>(CORVANE_TRUNCATED);
  m.attr("ROUNDED") = static_cast<int>(CORVANE_ROUNDED);
  m.attr("WHOLE") = static_cast<int>(CORVANE_WHOLE);
  m.attr("VERSION") = corvane_version();
}
