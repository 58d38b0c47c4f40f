// SPDX-License-Identifier: MIT
// module.cpp - corvane._corvane: the C interface for Python, one record or whole columns.
//
// Only the mechanics live here (calling the library, converting columns, threads); names,
// the Record class and the error messages are in the Python package above it.
#include <corvane_c.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace py = pybind11;

namespace {

constexpr int kResults = CORVANE_RESULT_COUNT;

// A text of the record as Python str. In a locale whose separator is not ASCII the bytes are
// in the locale's encoding, which is how Python itself decodes locale-made text.
py::object textObject(const char* text) {
  const std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      PyObject* decoded = PyUnicode_DecodeLocale(text, "surrogateescape");
      if (decoded == nullptr) throw py::error_already_set();
      return py::reinterpret_steal<py::object>(decoded);
    }
  }
  return py::str(text, length);
}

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
  for (int i = 0; i < kResults; ++i) {
    values[static_cast<std::size_t>(i)] = py::int_(record.value[i]);
    texts[static_cast<std::size_t>(i)] = textObject(record.text[i]);
  }
  return py::make_tuple(0u, values, texts, record.obesity_level);
}

// One input column as the library takes it: a base pointer and a byte stride (0 for a scalar
// broadcast over the rows), with its element type.
struct Column {
  const char* data;
  std::ptrdiff_t stride;
  char kind;  // 'f', 'i' or 'u', as numpy names them
  int size;   // bytes per element
};

Column column(const py::array& a, const char* name, std::size_t rows) {
  if (a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != rows) {
    throw std::invalid_argument(std::string(name) + ": expected one dimension of the row count");
  }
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

// Counts of tenths to the shown values, n / 10 as the library's reduction ends: division, not
// a product with 0.1, which would differ in the last bit. Wider vectors divide more rows per
// instruction with the same correctly rounded quotients, so x86-64 gets an AVX2 clone.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
void divideCounts(const std::int32_t* counts, double divisor, double* out, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) out[k] = counts[k] / divisor;
}

struct Outputs {
  double* result[kResults];
  double scale[kResults];
  std::int8_t* obesity;
  std::uint8_t* status;
};

// Rows in chunks small enough that the converted inputs and the library's values stay in
// the first-level cache between the three passes.
constexpr std::size_t kChunk = 256;

void computeRows(const Column (&in)[5], std::size_t begin, std::size_t end, const Outputs& out) {
  double weight[kChunk];
  std::int32_t integer[4][kChunk];
  unsigned bad[kChunk];
  std::int32_t values[kChunk * kResults];
  std::int32_t obesity[kChunk];
  unsigned status[kChunk];
  static constexpr unsigned kBits[4] = {CORVANE_BAD_HEIGHT, CORVANE_BAD_AGE, CORVANE_BAD_ADC,
                                        CORVANE_BAD_SEX};
  for (std::size_t first = begin; first < end; first += kChunk) {
    const std::size_t count = end - first < kChunk ? end - first : kChunk;
    std::memset(bad, 0, sizeof bad);
    toDouble(in[0], first, count, weight);
    for (int i = 0; i < 4; ++i) toInt32(in[i + 1], first, count, integer[i], bad, kBits[i]);
    corvane_compute_many(count, weight, integer[0], integer[1], integer[2], integer[3],
                         CORVANE_POINT, values, obesity, status);
    std::size_t rejected = 0;
    for (std::size_t k = 0; k < count; ++k) {
      status[k] |= bad[k];
      rejected += status[k] != 0;
    }
    for (int r = 0; r < kResults; ++r) {
      double* column = out.result[r] + first;
      const double scale = out.scale[r];
      std::int32_t counts[kChunk];
      for (std::size_t k = 0; k < count; ++k) {
        counts[k] = values[k * kResults + static_cast<std::size_t>(r)];
      }
      if (scale == 1) {
        for (std::size_t k = 0; k < count; ++k) column[k] = counts[k];
      } else {
        divideCounts(counts, scale, column, count);
      }
      if (rejected != 0) {
        for (std::size_t k = 0; k < count; ++k) {
          if (status[k] != 0) column[k] = std::numeric_limits<double>::quiet_NaN();
        }
      }
    }
    for (std::size_t k = 0; k < count; ++k) {
      out.obesity[first + k] = status[k] != 0 ? std::int8_t{-1}
                                              : static_cast<std::int8_t>(obesity[k]);
      out.status[first + k] = static_cast<std::uint8_t>(status[k]);
    }
  }
}

// (results, obesity_level, status): sixteen float64 arrays, int8 and uint8, over 1-D inputs of
// one length (strides of 0 broadcast a scalar).
py::tuple computeMany(const py::array& weight, const py::array& height, const py::array& age,
                      const py::array& adc, const py::array& sex, std::size_t rows, int threads) {
  if (threads < 1) throw std::invalid_argument("threads must be at least 1");
  const Column in[5] = {column(weight, "weight", rows), column(height, "height", rows),
                        column(age, "age", rows), column(adc, "adc", rows),
                        column(sex, "sex", rows)};
  Outputs out{};
  py::list results;
  for (int r = 0; r < kResults; ++r) {
    py::array_t<double> a(static_cast<py::ssize_t>(rows));
    out.result[r] = a.mutable_data();
    out.scale[r] = corvane_result_scale(static_cast<corvane_result>(r));
    results.append(a);
  }
  py::array_t<std::int8_t> obesity(static_cast<py::ssize_t>(rows));
  py::array_t<std::uint8_t> status(static_cast<py::ssize_t>(rows));
  out.obesity = obesity.mutable_data();
  out.status = status.mutable_data();

  // The input arrays stay referenced by the caller's frame, so their buffers outlive the
  // threads while the GIL is released.
  {
    py::gil_scoped_release release;
    const std::size_t parts = std::min<std::size_t>(static_cast<std::size_t>(threads),
                                                    (rows + kChunk - 1) / kChunk);
    if (parts <= 1) {
      computeRows(in, 0, rows, out);
    } else {
      // Contiguous shares rounded to whole chunks, the last one taking what remains.
      const std::size_t share = (rows / parts + kChunk - 1) / kChunk * kChunk;
      std::vector<std::thread> workers;
      std::size_t started = 1;  // part 0 is this thread's
      try {
        workers.reserve(parts - 1);
        for (std::size_t p = 1; p < parts; ++p) {
          const std::size_t begin = std::min(rows, p * share);
          const std::size_t end = p + 1 == parts ? rows : std::min(rows, (p + 1) * share);
          workers.emplace_back(computeRows, std::cref(in), begin, end, std::cref(out));
          started = p + 1;
        }
      } catch (const std::exception&) {
        // No more threads (a process or memory limit): this thread computes the parts that
        // did not start, so the results are whole either way.
      }
      computeRows(in, 0, std::min(rows, share), out);
      if (started < parts) computeRows(in, std::min(rows, started * share), rows, out);
      for (std::thread& w : workers) w.join();
    }
  }
  return py::make_tuple(py::tuple(results), obesity, status);
}

py::tuple resultTable() {
  py::list table;
  for (int r = 0; r < kResults; ++r) {
    const auto result = static_cast<corvane_result>(r);
    table.append(py::make_tuple(corvane_result_name(result), corvane_result_unit(result),
                                corvane_result_scale(result)));
  }
  return py::tuple(table);
}

}  // namespace

PYBIND11_MODULE(_corvane, m) {
  m.doc() = "The corvane C interface; use the corvane package, not this module.";
  m.def("compute", &compute, py::arg("weight"), py::arg("height"), py::arg("age"),
        py::arg("adc"), py::arg("sex"), py::arg("point"),
        "(status, values, texts, obesity_level) of one measurement.");
  m.def("compute_many", &computeMany, py::arg("weight"), py::arg("height"), py::arg("age"),
        py::arg("adc"), py::arg("sex"), py::arg("rows"), py::arg("threads"),
        "(results, obesity_level, status) of 1-D columns of one length.");
  m.attr("RESULTS") = resultTable();
  m.attr("BAD_WEIGHT") = CORVANE_BAD_WEIGHT;
  m.attr("BAD_HEIGHT") = CORVANE_BAD_HEIGHT;
  m.attr("BAD_AGE") = CORVANE_BAD_AGE;
  m.attr("BAD_ADC") = CORVANE_BAD_ADC;
  m.attr("BAD_SEX") = CORVANE_BAD_SEX;
  m.attr("VERSION") = corvane_version();
}
