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
//   written with std::wcout's current formatting state, then a newline and a flush. If stdout
//   has no orientation yet, the library first makes it byte-oriented, so the host's own
//   printf/std::cout output keeps working after a rejected call.
// - The results are exact: IEEE double arithmetic, one rounding per operation, identical on
//   every supported platform, compiler and flag set.
// - Pure and thread-safe: no state between calls, any number of threads may call at once.
//   Rejected calls on different threads may interleave their diagnostic lines.
// - Fixed texts ("%f" form) use the decimal separator of the calling thread's numeric locale.
// - The only exception that can leave the call is std::bad_alloc.
#ifndef CORVANE_H
#define CORVANE_H

#include <cstdint>
#include <string>

#include "corvane_version.h"

// The record holds std::string; a host compiled with the other libstdc++ string ABI would
// read it as a different type and see garbage.
#if defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI == 0
#error \
    "corvane.h: the library is built with the C++11 std::string ABI; do not compile its hosts with -D_GLIBCXX_USE_CXX11_ABI=0"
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
