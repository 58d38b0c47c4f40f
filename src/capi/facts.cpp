// SPDX-License-Identifier: MIT
// facts.cpp - what the C interface says about its inputs and results, from the field table,
// and the one sentence of a rejection.
#include <cmath>
#include <cstring>

#include "corvane_c.h"
#include "model/fields.h"
#include "text/shortest.h"

namespace corvane {
namespace {

// Answers questions about the model's inputs and results by reading one member of a kInputs or
// kResults entry through a pointer to member, with a fallback when the index is outside the table.
// The exported functions differ mainly in which member and which fallback they pass. The two
// rejection functions instead hand written() a callback that appends to a Sentence, and it runs
// that callback once to measure and, if the text fits, again to fill the caller's buffer. No state
// is kept between calls.
static_assert(static_cast<unsigned>(CORVANE_INPUT_COUNT) == kInputCount, "one entry per input");
// corvane_describe_rejection tests the caller's status with the table's own masks, without
// translation, so both sets of bits must be equal.
static_assert(CORVANE_BAD_WEIGHT == badWeight && CORVANE_BAD_HEIGHT == badHeight &&
                  CORVANE_BAD_AGE == badAge && CORVANE_BAD_ADC == badAdc &&
                  CORVANE_BAD_SEX == badSex,
              "the status bits are the field table's");
// corvane_result_reduction casts one enum straight to the other, which is right only while the
// numbers agree.
static_assert(CORVANE_TRUNCATED == static_cast<int>(Reduction::truncated) &&
                  CORVANE_ROUNDED == static_cast<int>(Reduction::rounded) &&
                  CORVANE_WHOLE == static_cast<int>(Reduction::whole),
              "the reductions are the field table's");

// The cast makes a negative value a very large unsigned one, so this single comparison rejects
// both ends: -1 becomes 4294967295 with a 32-bit unsigned.
bool knownInput(corvane_input input) { return static_cast<unsigned>(input) < kInputCount; }

// The fallback's type is the field's, not deduced from it (nullptr, NaN, false).
template <typename T>
struct Given {
  using type = T;
};

// One field of an input's or a result's entry, or what an unknown one gives.
template <typename T>
T inputFact(corvane_input input, T InputInfo::*field, typename Given<T>::type fallback) {
  return knownInput(input) ? kInputs[input].*field : fallback;
}

template <typename T>
T resultFact(corvane_result result, T ResultInfo::*field, typename Given<T>::type fallback) {
  return static_cast<unsigned>(result) < kResultCount ? kResults[result].*field : fallback;
}

// A text built piece by piece, first only counted, then written when it fits whole: the
// contract of corvane_format, where a short buffer receives nothing but a NUL.
class Sentence {
 public:
  // A sentence that writes into buffer; one made without only counts.
  Sentence() = default;
  // Nothing here checks bounds: buffer must hold the whole sentence and its NUL, which written()
  // establishes by counting first.
  explicit Sentence(char* buffer) : buffer_(buffer) {}

  void append(const char* text) { append(text, std::strlen(text)); }
  void append(const char* text, std::size_t n) {
    if (buffer_ != nullptr) std::memcpy(buffer_ + length_, text, n);
    // Advances in both modes, so the counting pass and the writing pass arrive at the same length.
    length_ += n;
  }

  // One rejected input: "height 300 is out of range (1 to 270 cm)", after a "; " when not
  // the first.
  void rejected(Input input, const char* value) {
    // A length of 0 also means that no input has been named yet.
    if (length_ != 0) append("; ");
    append(kInputs[input].name);
    append(" ");
    append(value);
    append(" is out of range (");
    append(kInputs[input].range);
    append(")");
  }

  std::size_t length() const { return length_; }
  // The NUL goes just past the text and is not counted in length_, so the buffer needs length() +
  // 1 bytes.
  void finish() {
    if (buffer_ != nullptr) buffer_[length_] = '\0';
  }

 private:
  char* buffer_ = nullptr;
  std::size_t length_ = 0;
};

// Counts what say writes, then lets it write into buffer when it fits with its NUL.
template <typename Say>
std::size_t written(char* buffer, std::size_t size, Say say) {
  // say runs up to twice and must append the same text each time, or the second pass could outgrow
  // the size checked here.
  Sentence count;
  say(count);
  // Strictly less, to leave a byte for the NUL: a sentence of 40 characters is written at size 41,
  // while size 40 receives an empty string.
  if (count.length() < size) {
    Sentence sentence(buffer);
    say(sentence);
    sentence.finish();
  } else if (size > 0) {
    // With size 0 the buffer is never touched, so it may then be null.
    buffer[0] = '\0';
  }
  // The full length even when nothing fitted, so a caller can ask with size 0, allocate one byte
  // more than the answer and call again.
  return count.length();
}

// Digits come out lowest first and are then copied in reverse: -305 gives 5, 0, 3 and ends as
// "-305". out needs up to 12 bytes: a sign, ten digits and the NUL.
void integerText(std::int32_t value, char* out) {
  // The magnitude in an unsigned, so INT32_MIN has one too.
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                      : static_cast<std::uint32_t>(value);
  char digits[12];
  int n = 0;
  // The body runs before the test, so 0 still yields one digit.
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t at = 0;
  if (value < 0) out[at++] = '-';
  while (n > 0) out[at++] = digits[--n];
  out[at] = '\0';
}

}  // namespace
}  // namespace corvane

using namespace corvane;

extern "C" {

CORVANE_C_API const char* CORVANE_C_CALL corvane_input_name(enum corvane_input input) {
  return inputFact(input, &InputInfo::name, nullptr);
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_input_unit(enum corvane_input input) {
  return inputFact(input, &InputInfo::unit, nullptr);
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_input_range(enum corvane_input input) {
  return inputFact(input, &InputInfo::range, nullptr);
}

CORVANE_C_API double CORVANE_C_CALL corvane_input_lowest(enum corvane_input input) {
  // NaN compares unequal even to itself, so a caller detects an unknown input with isnan, not with
  // ==.
  return inputFact(input, &InputInfo::lowest, NAN);
}

CORVANE_C_API double CORVANE_C_CALL corvane_input_highest(enum corvane_input input) {
  return inputFact(input, &InputInfo::highest, NAN);
}

CORVANE_C_API int CORVANE_C_CALL corvane_input_lowest_excluded(enum corvane_input input) {
  // An unknown input gives 0 as well, so 0 alone does not show that the input exists.
  return inputFact(input, &InputInfo::lowestExcluded, false) ? 1 : 0;
}

CORVANE_C_API int CORVANE_C_CALL corvane_input_whole(enum corvane_input input) {
  return inputFact(input, &InputInfo::whole, false) ? 1 : 0;
}

// status is taken as given and not recomputed from the values. Bits that belong to no input are
// ignored, and a status of 0 gives length 0.
CORVANE_C_API size_t CORVANE_C_CALL corvane_describe_rejection(unsigned status, double weight,
                                                               int32_t height, int32_t age,
                                                               int32_t adc, int32_t sex,
                                                               char* buffer, size_t size) {
  return written(buffer, size, [&](Sentence& sentence) {
    // Shared by the weight and the integers, so it must also hold the 12 bytes integerText can
    // write.
    char text[kShortestSize];
    if (status & badWeight) {
      shortestText(weight, text);
      sentence.rejected(weightInput, text);
    }
    // Indexed by Input, so the order must match that enum; the leading 0 fills a slot the loop
    // does not read.
    const std::int32_t integers[kInputCount] = {0, height, age, adc, sex};
    for (unsigned i = heightInput; i < kInputCount; ++i) {
      // Input i owns bit i: sex, at index 4, is tested with 16.
      if (status & (1u << i)) {
        integerText(integers[i], text);
        sentence.rejected(static_cast<Input>(i), text);
      }
    }
  });
}

CORVANE_C_API size_t CORVANE_C_CALL corvane_describe_rejected_input(enum corvane_input input,
                                                                    const char* value,
                                                                    char* buffer, size_t size) {
  return written(buffer, size, [&](Sentence& sentence) {
    // An unknown input or a null value appends nothing, so the result is 0 and a buffer of nonzero
    // size gets an empty string. The value's text is quoted as it comes, without a check against
    // the range.
    if (knownInput(input) && value != nullptr) {
      sentence.rejected(static_cast<Input>(input), value);
    }
  });
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_result_name(enum corvane_result result) {
  return resultFact(result, &ResultInfo::name, nullptr);
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_result_unit(enum corvane_result result) {
  return resultFact(result, &ResultInfo::unit, nullptr);
}

CORVANE_C_API int CORVANE_C_CALL corvane_result_scale(enum corvane_result result) {
  // A count divided by its scale is the shown number, so the 0 of an unknown result must be ruled
  // out before dividing.
  return resultFact(result, &ResultInfo::scale, 0);
}

CORVANE_C_API enum corvane_reduction CORVANE_C_CALL
corvane_result_reduction(enum corvane_result result) {
  // The fallback passes through Reduction only because resultFact returns the field's type; the
  // outer cast restores CORVANE_NO_REDUCTION.
  return static_cast<corvane_reduction>(
      resultFact(result, &ResultInfo::reduction, static_cast<Reduction>(CORVANE_NO_REDUCTION)));
}

CORVANE_C_API int CORVANE_C_CALL corvane_result_may_be_negative(enum corvane_result result) {
  return resultFact(result, &ResultInfo::mayBeNegative, false) ? 1 : 0;
}

CORVANE_C_API int CORVANE_C_CALL corvane_result_formula_from_age(enum corvane_result result) {
  return resultFact(result, &ResultInfo::formulaFrom, 0);
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_result_fixed_value(enum corvane_result result) {
  return resultFact(result, &ResultInfo::fixedValue, nullptr);
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_result_title(enum corvane_result result) {
  return resultFact(result, &ResultInfo::title, nullptr);
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_result_meaning(enum corvane_result result) {
  return resultFact(result, &ResultInfo::meaning, nullptr);
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_result_range(enum corvane_result result) {
  return resultFact(result, &ResultInfo::range, nullptr);
}

CORVANE_C_API double CORVANE_C_CALL corvane_result_lowest(enum corvane_result result) {
  return resultFact(result, &ResultInfo::lowest, NAN);
}

CORVANE_C_API double CORVANE_C_CALL corvane_result_highest(enum corvane_result result) {
  return resultFact(result, &ResultInfo::highest, NAN);
}

}  // extern "C"
