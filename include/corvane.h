// SPDX-License-Identifier: MIT
// corvane.h - the Corvane library: one body-composition measurement in, one record of
// sixteen display-ready results out.
//
// The contract
// - getBodyfatResults never returns null. It allocates one new BodyfatResults with plain `new`;
//   the caller owns it and releases it with `delete`, which also frees the texts. There is no
//   release function, so the host and the library must share one heap and one std::string
//   (the same C++ standard library, built the same way).
// - Accepted inputs fill every field. Out-of-range inputs are not an error of the call: the
//   record comes back in its initial state (sixteen empty texts, every number 0) and one
//   diagnostic line goes to std::wcout:
//     [input params invalid] weight:<w> height:<h> age:<a> adc:<c> sex:<s>
//   written with std::wcout's current formatting state, then a newline and a flush. Where
//   std::wcout writes through stdout with wide functions (libstdc++'s synchronised stream on
//   glibc) and nothing has been written to stdout yet, the line's bytes (converted with
//   wcrtomb in the current LC_CTYPE, as the wide stdout would) go straight to stdout's file
//   descriptor, so stdout keeps no orientation and the host's later byte and wide output
//   (printf, std::cout, wprintf, std::wcout) all keep working. In every other case the line
//   is inserted into std::wcout unchanged.
// - The results are exact: IEEE double arithmetic, one rounding per operation, identical on
//   every supported platform, compiler and flag set.
// - Pure and thread-safe: no state between calls, any number of threads may call at once.
//   Rejected calls on different threads may interleave the pieces of their diagnostic lines,
//   except where the line goes to stdout's descriptor: it is then written whole.
// - Fixed texts ("%f" form) use the decimal separator of the calling thread's numeric locale.
// - The only exceptions that can leave the call are std::bad_alloc and, if the host enabled
//   exceptions on std::wcout, the std::ios_base::failure of a rejected call's line (a write to
//   a full disk, or a stream already failed).
#ifndef CORVANE_H
#define CORVANE_H

#include <cstdint>
#include <string>

// The C++ standard library of this translation unit, as a number and in words. The record's
// std::string and its heap are shared with the library, so a host built with another library,
// or another string ABI or runtime of the same one, would read garbage or free into the wrong
// heap: the version header holds the library's own (CORVANE_STDLIB_ID, CORVANE_STDLIB), and a
// host whose differs is refused below.
#define CORVANE_STRINGIZE_(x) #x
#define CORVANE_STRINGIZE(x) CORVANE_STRINGIZE_(x)
#if defined(_LIBCPP_VERSION)
#define CORVANE_HOST_STDLIB_ID (2000 + _LIBCPP_ABI_VERSION)
#define CORVANE_HOST_STDLIB "libc++ (ABI version " CORVANE_STRINGIZE(_LIBCPP_ABI_VERSION) ")"
#elif defined(__GLIBCXX__)
#define CORVANE_HOST_STDLIB_ID (1000 + _GLIBCXX_USE_CXX11_ABI)
#if _GLIBCXX_USE_CXX11_ABI
#define CORVANE_HOST_STDLIB "libstdc++ with the C++11 std::string ABI"
#else
#define CORVANE_HOST_STDLIB "libstdc++ with the old std::string ABI (_GLIBCXX_USE_CXX11_ABI=0)"
#endif
#elif defined(_MSVC_STL_VERSION) || defined(_CPPLIB_VER)
// The runtime (/MD, /MDd, /MT, /MTd) and the iterator debugging level change the heap and
// the layout of std::string.
#if defined(_DLL) && defined(_DEBUG)
#define CORVANE_HOST_RUNTIME_ID 11
#define CORVANE_HOST_RUNTIME "/MDd"
#elif defined(_DLL)
#define CORVANE_HOST_RUNTIME_ID 10
#define CORVANE_HOST_RUNTIME "/MD"
#elif defined(_DEBUG)
#define CORVANE_HOST_RUNTIME_ID 1
#define CORVANE_HOST_RUNTIME "/MTd"
#else
#define CORVANE_HOST_RUNTIME_ID 0
#define CORVANE_HOST_RUNTIME "/MT"
#endif
#define CORVANE_HOST_STDLIB_ID (3000 + 100 * _ITERATOR_DEBUG_LEVEL + CORVANE_HOST_RUNTIME_ID)
#define CORVANE_HOST_STDLIB \
  "MSVC's STL, runtime " CORVANE_HOST_RUNTIME ", _ITERATOR_DEBUG_LEVEL " \
  CORVANE_STRINGIZE(_ITERATOR_DEBUG_LEVEL)
#else
#define CORVANE_HOST_STDLIB_ID 9999
#define CORVANE_HOST_STDLIB "a C++ standard library corvane.h does not know"
#endif

#include "corvane_version.h"

#if CORVANE_HOST_STDLIB_ID != CORVANE_STDLIB_ID
static_assert(false, "corvane.h: the library was built with " CORVANE_STDLIB
                     ", this host with " CORVANE_HOST_STDLIB
                     ": build the host with the library's C++ standard library and settings");
#endif

#if defined(_WIN32)
#if defined(CORVANE_BUILDING)
#define CORVANE_API __declspec(dllexport)
#else
#define CORVANE_API __declspec(dllimport)
#endif
#define CORVANE_CALL __cdecl
#else
#define CORVANE_API __attribute__((visibility("default")))
#define CORVANE_CALL
#endif

// The results of one measurement. Fixed texts are "%f" renderings of a whole number of tenths
// ("17.700000"): truncated = cut toward zero to one decimal; rounded = 0.5 added to the tenfold
// value, then cut toward zero (so -12.0 shows as "-11.9"). A value reduced to 0 shows as
// "0.000000", never with a minus sign. Below some ages a result takes a fixed value instead of
// its formula; the age is given where that happens.
struct BodyfatResults {
  std::string bmi;                     // body-mass index, kg/m^2, truncated (0 to 2200000)
  std::string boneMass;                // bone mass, kg, truncated; 1 under age 10, else >= 1
  std::string musclePercent;           // muscle, % of weight, truncated; 5 under 10, else 15..75
  std::string waterPercent;            // body water, %, truncated; 60 under 5, else 20..70
  std::string fatPercent;              // body fat, %, rounded; 5 under 10, else 5..50
  std::string subcutaneousFatPercent;  // subcutaneous fat, %, truncated; 10 under 5, else 10..45.4
  std::string proteinPercent;          // protein, %, truncated; 10 under 5, else 10..50
  std::string visceralFatLevel;        // visceral fat level, whole number 1..20; 1 under 5
  std::string bmr;                // basal metabolic rate, kcal/day, whole; 0 under 5; may be < 0
  std::string bodyAge;            // body age, years, whole; the age under 18, else age +-10
  std::string standardWeight;     // standard weight for the height, kg, rounded; may be <= 0
  std::string weightDifference;   // weight - standard weight, kg, rounded
  std::string fatMass;            // fat mass, kg, rounded, from the shown fat percentage
  std::string leanBodyMass;       // weight - fat mass, kg, rounded
  std::string muscleMass;         // muscle mass, kg, rounded, from the shown muscle percentage
  std::string proteinMass;        // protein mass, kg, rounded, from the shown protein percentage
  std::int32_t obesityLevel = 0;  // deviation d from the standard weight, in %: 0 d < -20,
                                  // 1 -20 <= d < -10, 2 |d| <= 10, 3 10 < d <= 20, 4 d > 20
  double weight = 0.0;            // the weight argument, kg
  double height = 0.0;            // the height argument, cm (not metres)
  std::int32_t age = 0;           // the age argument
  std::int32_t adc = 0;           // the adc argument
  std::int32_t sex = 0;           // the sex argument; 0 tells a rejected call apart
};

extern "C" {

// Computes the results of one measurement. Accepted inputs: 0 < weight <= 220 (kg; NaN is
// rejected), height 1..270 (cm), age 1..120 (years), adc 1..1000 (the device's raw impedance
// count), sex 1 (male) or 2 (female). Returns a new record the caller must `delete`.
CORVANE_API BodyfatResults* CORVANE_CALL getBodyfatResults(double weight, std::int32_t height,
                                                           std::int32_t age, std::int32_t adc,
                                                           std::int32_t sex);
}

#endif  // CORVANE_H
