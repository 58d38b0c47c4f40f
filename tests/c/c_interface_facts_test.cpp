// SPDX-License-Identifier: MIT
// c_interface_facts_test.cpp - the facts the C interface states for every host: the inputs'
// ranges against what corvane_compute accepts, the rejection sentence, the shortest text of
// a rejected weight against std::to_chars, and the results' reductions and signs against the
// values the model gives.
#include <corvane_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "model/age_bands.h"
#include "text/shortest.h"

#if !defined(_WIN32)
#include <locale.h>
#endif

namespace {

// Formats one rejection into a buffer large enough for all five clauses at once. The returned
// length must equal the text's own, so a sentence that did not fit fails here: the call then
// leaves an empty text but still returns the full length.
std::string rejection(unsigned status, double weight, int32_t height, int32_t age, int32_t adc,
                      int32_t sex) {
  char buffer[1024];
  const std::size_t n =
      corvane_describe_rejection(status, weight, height, age, adc, sex, buffer, sizeof buffer);
  EXPECT_EQ(n, std::strlen(buffer));
  return buffer;
}

// Each input is walked across its own bounds while the other four stay valid, so the status must
// be exactly that input's bit or 0. The values come from the interface's own facts, which ties the
// published bounds to what corvane_compute does.
TEST(InputFacts, BoundsAreWhatTheCallAccepts) {
  for (int i = 0; i < CORVANE_INPUT_COUNT; ++i) {
    const auto input = static_cast<corvane_input>(i);
    const double low = corvane_input_lowest(input);
    const double high = corvane_input_highest(input);
    const bool excluded = corvane_input_lowest_excluded(input) != 0;
    // Every input at a valid value but this one, at each side of each bound.
    const auto status = [&](double v) {
      // The order is that of corvane_input, because args[i] replaces input i. Doubles hold all
      // five, and the casts back to int32_t are exact since whole inputs are stepped by 1.
      double args[] = {70, 175, 30, 500, 1};
      args[i] = v;
      return corvane_compute(args[0], static_cast<int32_t>(args[1]), static_cast<int32_t>(args[2]),
                             static_cast<int32_t>(args[3]), static_cast<int32_t>(args[4]),
                             0, nullptr);
    };
    // A step of 0 stands for the neighbouring double. Height, with bounds 1 and 270, is tried at 0
    // and 271; weight, with bounds 0 and 220, at the negative double nearest 0 and at the first
    // double above 220.
    const double step = corvane_input_whole(input) ? 1 : 0;
    const double below = step ? low - 1 : std::nextafter(low, -1.0);
    const double above = step ? high + 1 : std::nextafter(high, 1e9);
    // Status bit i belongs to input i, so reordering corvane_input without the CORVANE_BAD_ bits
    // breaks this test.
    const unsigned bit = 1u << i;
    SCOPED_TRACE(corvane_input_name(input));
    // An excluded bound is itself rejected and the next double above it is the lowest accepted
    // value. For weight that is 0 against about 4.9e-324, the smallest positive double.
    EXPECT_EQ(status(low), excluded ? bit : 0u);
    EXPECT_EQ(status(excluded ? std::nextafter(low, 1.0) : low), 0u);
    EXPECT_EQ(status(high), 0u);
    EXPECT_EQ(status(below), bit);
    EXPECT_EQ(status(above), bit);
  }
  EXPECT_EQ(corvane_input_whole(CORVANE_WEIGHT), 0);
  EXPECT_EQ(corvane_input_name(CORVANE_INPUT_COUNT), nullptr);
  EXPECT_TRUE(std::isnan(corvane_input_lowest(CORVANE_INPUT_COUNT)));
}

TEST(InputFacts, RangesInWordsNameTheBoundsAndUnit) {
  for (int i = 0; i < CORVANE_INPUT_COUNT; ++i) {
    const auto input = static_cast<corvane_input>(i);
    const std::string range = corvane_input_range(input);
    char low[32], high[32];
    // With %g whole bounds print without decimals, 220 as "220", which is how the words write
    // them. An empty unit would pass the last check below, since find gives 0 for it.
    std::snprintf(low, sizeof low, "%g", corvane_input_lowest(input));
    std::snprintf(high, sizeof high, "%g", corvane_input_highest(input));
    EXPECT_NE(range.find(low), std::string::npos) << range;
    EXPECT_NE(range.find(high), std::string::npos) << range;
    EXPECT_NE(range.find(corvane_input_unit(input)), std::string::npos) << range;
  }
}

// One call's inputs, in the argument order of corvane_compute, and the exact sentence expected. An
// accepted body has the empty sentence.
struct RejectionCase {
  double weight;
  int32_t height, age, adc, sex;
  const char* sentence;
};

TEST(Rejection, NamesEveryRejectedInputWithValueAndRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const RejectionCase cases[] = {
      {70, 175, 30, 500, 1, ""},
      {0, 175, 30, 500, 1, "weight 0 is out of range (greater than 0 and at most 220 kg)"},
      {-0.0, 175, 30, 500, 1, "weight -0 is out of range (greater than 0 and at most 220 kg)"},
      {220.5, 175, 30, 500, 1, "weight 220.5 is out of range (greater than 0 and at most 220 kg)"},
      {nan, 175, 30, 500, 1, "weight nan is out of range (greater than 0 and at most 220 kg)"},
      {-inf, 175, 30, 500, 1, "weight -inf is out of range (greater than 0 and at most 220 kg)"},
      {1e300, 175, 30, 500, 1, "weight 1e+300 is out of range (greater than 0 and at most 220 kg)"},
      {70, 0, 30, 500, 1, "height 0 is out of range (1 to 270 cm)"},
      {70, 175, 121, 500, 1, "age 121 is out of range (1 to 120 years)"},
      {70, 175, 30, INT32_MIN, 1, "adc -2147483648 is out of range (1 to 1000)"},
      {70, 175, 30, 500, 3, "sex 3 is out of range (1 or 2, male or female)"},
      {0, 300, 0, 1001, 0,
       "weight 0 is out of range (greater than 0 and at most 220 kg); height 300 is out of range "
       "(1 to 270 cm); age 0 is out of range (1 to 120 years); adc 1001 is out of range (1 to "
       "1000); sex 0 is out of range (1 or 2, male or female)"},
  };
  for (const RejectionCase& c : cases) {
    // The status comes from the real call and not from the table, so a row covers both which
    // inputs are rejected and how they are described. For weight 0, height 300, age 0, adc 1001
    // and sex 0 it has all five bits, and the clauses follow in input order, joined by "; ".
    const unsigned status = corvane_compute(c.weight, c.height, c.age, c.adc, c.sex, 0, nullptr);
    EXPECT_EQ(rejection(status, c.weight, c.height, c.age, c.adc, c.sex), c.sentence);
  }
}

TEST(Rejection, KeepsTheBufferContractOfFormat) {
  const char* full = "sex 3 is out of range (1 or 2, male or female)";
  const std::size_t length = std::strlen(full);
  // The sentence has 46 characters, so sizes run from 0 to 47, and 47 is the first that holds it
  // with its NUL. Every size must return 46, which lets a host ask for the length first and
  // allocate after.
  for (std::size_t size = 0; size <= length + 1; ++size) {
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    // A null buffer goes with size 0: that pair asks for the length and writes nothing.
    const std::size_t n = corvane_describe_rejection(CORVANE_BAD_SEX, 70, 175, 30, 500, 3,
                                                     size ? buffer : nullptr, size);
    EXPECT_EQ(n, length);
    if (size > length) {
      EXPECT_STREQ(buffer, full);
    } else if (size > 0) {
      // A buffer that is too short gets an empty text and no cut sentence. At size 1 the byte at
      // index 1 already lies outside the buffer, so the 'x' there also guards the bound.
      EXPECT_EQ(buffer[0], '\0');
      EXPECT_EQ(buffer[1], 'x') << "nothing written past the terminator";
    }
  }
}

TEST(Rejection, OneInputHeldAsText) {
  char buffer[128];
  // The value is passed as text because 99999999999 does not fit the int32_t that
  // corvane_describe_rejection takes; a host that parsed it can still quote what was typed. An
  // unknown input or a null text gives length 0.
  EXPECT_EQ(corvane_describe_rejected_input(CORVANE_HEIGHT, "99999999999", buffer, sizeof buffer),
            std::strlen("height 99999999999 is out of range (1 to 270 cm)"));
  EXPECT_STREQ(buffer, "height 99999999999 is out of range (1 to 270 cm)");
  EXPECT_EQ(corvane_describe_rejected_input(CORVANE_INPUT_COUNT, "1", buffer, sizeof buffer), 0u);
  EXPECT_EQ(corvane_describe_rejected_input(CORVANE_AGE, nullptr, buffer, sizeof buffer), 0u);
}

#if !defined(_WIN32)
TEST(Rejection, SameBytesInEveryNumericLocale) {
  for (const char* name : {"de_DE.UTF-8", "ps_AF.UTF-8"}) {
    locale_t loc = newlocale(LC_NUMERIC_MASK, name, nullptr);
    if (loc == nullptr) {
      if (std::getenv("CI")) ADD_FAILURE() << name << " is not installed (ci/deps.sh makes it)";
      continue;
    }
    // uselocale changes the calling thread only. The old locale goes back before freelocale,
    // because freeing a locale still in use is undefined, and before the check, so that a failure
    // cannot leave the thread in it.
    const locale_t old = uselocale(loc);
    const std::string sentence = rejection(CORVANE_BAD_WEIGHT, 220.25, 175, 30, 500, 1);
    uselocale(old);
    freelocale(loc);
    EXPECT_EQ(sentence, "weight 220.25 is out of range (greater than 0 and at most 220 kg)") << name;
  }
}
#endif

std::string toChars(double v) {
  char buffer[64];
  // Without a format or precision, to_chars gives the shortest text that reads back as the same
  // double. It writes no NUL, so the string ends at result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

std::string shortest(double v) {
  char buffer[corvane::kShortestSize];
  const std::size_t n = corvane::shortestText(v, buffer);
  EXPECT_EQ(n, std::strlen(buffer));
  return buffer;
}

TEST(ShortestText, IsToCharsForm) {
  // The list covers both zeros, the smallest subnormal and normal doubles, the largest finite one,
  // and magnitudes around the change from plain to exponent form. 9007199254740993 is 2^53 + 1,
  // which no double holds, so the literal is already 9007199254740992.
  const double special[] = {0.0, -0.0, 1, 10, 100, 220, 220.5, 1e15, 1e16, 1e21, 1e22, 123456789,
                            0.1, 1e-5, 1e-4, 0.001, 5e-324, 1.7976931348623157e308, -70.25,
                            std::numeric_limits<double>::infinity(), 9007199254740993.0,
                            2.2250738585072014e-308, 1e100, 1.5e-100, 123456.789e10};
  for (double v : special) EXPECT_EQ(shortest(v), toChars(v)) << toChars(v);
  // NaN is compared with a literal because to_chars may add a sign or a suffix, depending on the
  // library. The random loop below skips NaN patterns for the same reason.
  EXPECT_EQ(shortest(std::nan("")), "nan");
  // At a power of two the interval that reads back is lopsided: there the correctly rounded
  // digits can fall outside it while a neighbour of the same length falls inside
  // (7.120236347223045e-307, not 7.1202363472230444e-307).
  for (int e = -1074; e <= 1023; ++e) {
    const double power = std::ldexp(1.0, e);
    // The exponents span every power of two a double has, from the smallest subnormal to the top
    // binade. At 1023, 2 * power is infinity, which still serves as a direction for nextafter.
    for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, 2 * power)}) {
      ASSERT_EQ(shortest(v), toChars(v)) << "2^" << e;
    }
  }
  std::mt19937_64 random(20261226);
  for (int i = 0; i < 200000; ++i) {
    double v;
    // Random bits spread the values over all exponents, which random decimals would not. memcpy is
    // the defined way to read the bits as a double, and the fixed seed repeats the same bit
    // patterns on each run.
    const std::uint64_t bits = random();
    std::memcpy(&v, &bits, sizeof v);
    if (std::isnan(v)) continue;
    ASSERT_EQ(shortest(v), toChars(v)) << "bits " << bits;
    // Decimals with few digits, as people type them, at every magnitude.
    const double typed = static_cast<double>(random() % 100000) * std::pow(10.0, int(random() % 40) - 20);
    // For example 12345 with exponent -2 gives about 123.45. The product may be off by an ulp,
    // which does no harm: both sides format the same double.
    ASSERT_EQ(shortest(typed), toChars(typed));
  }
}

// A range's numbers are its words' ("-55.2 to 133; ..." gives -55.2 and 133), and every value
// a sweep of extreme bodies gives from the formula's age on lies between them.
TEST(ResultFacts, RangesAsNumbersAreTheWordsAndHoldTheValues) {
  // Counts the results that have numeric bounds. Without the check for 12 after the loop, a
  // library answering NaN for every result would pass with nothing compared.
  int bounded = 0;
  for (int k = 0; k < CORVANE_RESULT_COUNT; ++k) {
    const auto result = static_cast<corvane_result>(k);
    SCOPED_TRACE(corvane_result_name(result));
    const double low = corvane_result_lowest(result);
    const double high = corvane_result_highest(result);
    ASSERT_EQ(std::isnan(low), std::isnan(high));
    if (std::isnan(low)) continue;
    ++bounded;
    const std::string words = corvane_result_range(result);
    // rfind from position 0 can match only at the start, so this asks whether the words begin with
    // "low to high". Text may follow the numbers.
    EXPECT_EQ(words.rfind(shortest(low) + " to " + shortest(high), 0), 0u) << words;
  }
  EXPECT_EQ(bounded, 12);
  EXPECT_TRUE(std::isnan(corvane_result_lowest(CORVANE_RESULT_COUNT)));
  double least[CORVANE_RESULT_COUNT], most[CORVANE_RESULT_COUNT];
  std::fill(least, least + CORVANE_RESULT_COUNT, INFINITY);
  std::fill(most, most + CORVANE_RESULT_COUNT, -INFINITY);
  // Age and adc reach both ends (1 to 120 by 7, 1 to 1000 by 111), while height runs from 1 to
  // 268.
  for (int32_t height = 1; height <= 270; height += 3) {
    for (int32_t age = 1; age <= 120; age += 7) {
      for (double weight : {0.1, 2.0, 20.0, 45.5, 70.0, 130.0, 220.0}) {
        for (int32_t adc = 1; adc <= 1000; adc += 111) {
          for (int32_t sex : {1, 2}) {
            corvane_record r;
            ASSERT_EQ(corvane_compute(weight, height, age, adc, sex, CORVANE_POINT, &r), 0u);
            for (int k = 0; k < CORVANE_RESULT_COUNT; ++k) {
              if (age < corvane_result_formula_from_age(static_cast<corvane_result>(k))) continue;
              // Dividing in double gives the double nearest the decimal, so 177 / 10 equals the
              // literal 17.7 and a value exactly on a bound passes. Multiplying by 0.1 could miss
              // it by an ulp.
              const double v = static_cast<double>(r.value[k]) /
                               corvane_result_scale(static_cast<corvane_result>(k));
              least[k] = std::min(least[k], v);
              most[k] = std::max(most[k], v);
            }
          }
        }
      }
    }
  }
  for (int k = 0; k < CORVANE_RESULT_COUNT; ++k) {
    const auto result = static_cast<corvane_result>(k);
    if (std::isnan(corvane_result_lowest(result))) continue;
    EXPECT_GE(least[k], corvane_result_lowest(result)) << corvane_result_name(result);
    EXPECT_LE(most[k], corvane_result_highest(result)) << corvane_result_name(result);
  }
}

TEST(ResultFacts, ReductionsSignsAndAgesAgreeWithTheValues) {
  // The model's own values: a whole result has scale 1, only the results said to be signed
  // go below zero over a sweep of extreme bodies, and below its formula's age a result keeps
  // its fixed value whatever the other inputs.
  bool negative[CORVANE_RESULT_COUNT] = {};
  // The signs are compared for equality below, so a result said to be signed must really go
  // negative somewhere in this sweep. Thinning it can fail the test without any change in the
  // model.
  for (int32_t height = 1; height <= 270; height += 7) {
    for (int32_t age : {1, 4, 5, 9, 10, 17, 18, 60, 120}) {
      for (double weight : {0.5, 20.0, 70.0, 220.0}) {
        for (int32_t adc : {1, 300, 1000}) {
          for (int32_t sex : {1, 2}) {
            corvane_record r;
            ASSERT_EQ(corvane_compute(weight, height, age, adc, sex, CORVANE_POINT, &r), 0u);
            for (int k = 0; k < CORVANE_RESULT_COUNT; ++k) {
              if (r.value[k] < 0) negative[k] = true;
            }
          }
        }
      }
    }
  }
  for (int k = 0; k < CORVANE_RESULT_COUNT; ++k) {
    const auto result = static_cast<corvane_result>(k);
    SCOPED_TRACE(corvane_result_name(result));
    EXPECT_EQ(corvane_result_may_be_negative(result) != 0, negative[k]);
    EXPECT_EQ(corvane_result_reduction(result) == CORVANE_WHOLE, corvane_result_scale(result) == 1);
    const int from = corvane_result_formula_from_age(result);
    // A formula that starts after age 1 needs a fixed value for the ages before it, and one that
    // starts at 1 must have none.
    EXPECT_EQ(from > 1, *corvane_result_fixed_value(result) != '\0');
    EXPECT_NE(*corvane_result_title(result), '\0');
    EXPECT_NE(*corvane_result_meaning(result), '\0');
    EXPECT_NE(*corvane_result_range(result), '\0');
    if (from <= 1) continue;
    // Below the formula's age every body gives the fixed value (the age itself for body age).
    for (double weight : {10.0, 90.0}) {
      corvane_record r;
      // from - 1 is the last age with the fixed value, where an age limit wrong by one would show.
      // Only the weight differs between the two bodies.
      corvane_compute(weight, 150, from - 1, 700, 2, CORVANE_POINT, &r);
      std::string fixed = corvane_result_fixed_value(result);
      if (fixed == "the age") fixed = std::to_string(from - 1);
      std::string shown = r.text[k];
      // The stated fixed value has no decimals, so "5.000000" is cut to "5". Cutting seven bytes
      // relies on CORVANE_POINT, as a locale's separator can take more than one byte.
      if (corvane_result_scale(result) == 10) shown.resize(shown.size() - 7);  // ".000000"
      EXPECT_EQ(shown, fixed) << "weight " << weight;
    }
  }
  EXPECT_EQ(corvane_result_reduction(CORVANE_FAT_PERCENT), CORVANE_ROUNDED);
  EXPECT_EQ(corvane_result_reduction(CORVANE_BMI), CORVANE_TRUNCATED);
  EXPECT_EQ(corvane_result_reduction(CORVANE_RESULT_COUNT), CORVANE_NO_REDUCTION);
  // Ties the published age to the model's own constant, so that changing one without the other
  // fails.
  EXPECT_EQ(corvane_result_formula_from_age(CORVANE_FAT_PERCENT), corvane::fixed::boneFrom);
}

}  // namespace
