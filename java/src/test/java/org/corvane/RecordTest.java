// SPDX-License-Identifier: MIT
// RecordTest.java - the record's values and methods, the enums' facts, the documented examples.
package org.corvane;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import org.junit.jupiter.api.Test;

class RecordTest {
  private static Record compute(Frozen.Row r) {
    return Corvane.compute(r.weight, r.height, r.age, r.adc, r.sex);
  }

  @Test
  void eachValueIsTheNumberItsTextShows() {
    for (int i = 0; i < 5000; ++i) {
      final Record record = compute(Frozen.inputs(i));
      for (Result result : Result.values()) {
        assertEquals(Double.parseDouble(record.text(result)), record.value(result), record.toString());
      }
    }
  }

  @Test
  void equalityFollowsInputsAndResults() {
    final Record a = compute(Frozen.inputs(7));
    final Record same = compute(Frozen.inputs(7));
    assertEquals(a, same);
    assertEquals(a.hashCode(), same.hashCode());
    // A different adc that changes no text is still another measurement.
    final Frozen.Row r = Frozen.inputs(7);
    assertNotEquals(a, Corvane.compute(r.weight, r.height, r.age, r.adc == 1000 ? 999 : r.adc + 1, r.sex));
    assertNotEquals(a, compute(Frozen.inputs(8)));
    assertNotEquals(a, null);
    assertNotEquals(a, a.toString());
  }

  @Test
  void toStringHasTheInputsAndEveryText() {
    final Record r = Corvane.compute(70.5, 175, 30, 500, 1);
    final String s = r.toString();
    assertTrue(s.startsWith("Record{weight=70.5, height=175, age=30, adc=500, sex=1, bmi="), s);
    for (Result result : Result.values()) {
      assertTrue(s.contains(", " + result.fieldName() + "=" + r.text(result) + ","), s);
    }
    assertTrue(s.endsWith(", obesityLevel=" + r.obesityLevel() + "}"), s);
  }

  @Test
  void theEnumsFollowTheCInterfacesOrder() {
    assertEquals(Native.RESULT_COUNT, Result.values().length);
    assertEquals(Native.INPUT_COUNT, Input.values().length);
    // The constants' names and the library's field names are the same words.
    for (Result result : Result.values()) {
      final StringBuilder camel = new StringBuilder();
      for (String word : result.name().toLowerCase(Locale.ROOT).split("_")) {
        camel.append(camel.length() == 0 ? word : Character.toUpperCase(word.charAt(0)) + word.substring(1));
      }
      assertEquals(camel.toString(), result.fieldName());
      assertTrue(result.scale() == 1 || result.scale() == 10, result + " " + result.scale());
      assertTrue(!result.title().isEmpty() && result.unit() != null, result.toString());
    }
    for (Input input : Input.values()) {
      assertEquals(input.name().toLowerCase(Locale.ROOT), input.inputName());
      assertTrue(input.lowest() < input.highest(), input.toString());
      assertTrue(input.range().endsWith(input.unit()), input.range());
    }
    assertEquals(Collections.singletonList(Input.WEIGHT), Arrays.asList(lowestExcluded()));
  }

  private static Input[] lowestExcluded() {
    return Arrays.stream(Input.values()).filter(Input::lowestExcluded).toArray(Input[]::new);
  }

  @Test
  void textsHaveAPointWhateverTheDefaultLocale() {
    final Locale saved = Locale.getDefault();
    try {
      final Record point = Corvane.compute(70.5, 175, 30, 500, 1);
      for (Locale locale : new Locale[] {Locale.GERMANY, Locale.FRANCE, new Locale("ar", "EG")}) {
        Locale.setDefault(locale);
        assertEquals(point, Corvane.compute(70.5, 175, 30, 500, 1), locale.toString());
      }
      assertTrue(point.text(Result.BMI).contains("."));
    } finally {
      Locale.setDefault(saved);
    }
  }

  @Test
  void theDocumentationsExamplesHold() {
    // Corvane's class comment and docs/java.md.
    final Record r = Corvane.compute(70.5, 175, 30, 500, 1);
    assertEquals("18.100000", r.text(Result.FAT_PERCENT));
    assertEquals(18.1, r.value(Result.FAT_PERCENT));
    assertEquals("7", r.text(Result.VISCERAL_FAT_LEVEL));
    assertEquals(2, r.obesityLevel());
    // RejectedInputException's and Input's comments.
    final Map<String, String> sentences = new HashMap<>();
    try {
      Corvane.compute(0, 175, 30, 500, 3);
    } catch (RejectedInputException e) {
      sentences.put("weight 0, sex 3", e.getMessage());
    }
    assertEquals(
        "weight 0 is out of range (greater than 0 and at most 220 kg); "
            + "sex 3 is out of range (1 or 2, male or female)",
        sentences.get("weight 0, sex 3"));
    assertEquals("greater than 0 and at most 220 kg", Input.WEIGHT.range());
    assertEquals("1 to 270 cm", Input.HEIGHT.range());
    assertEquals("fatPercent", Result.FAT_PERCENT.fieldName());
    assertEquals("Body fat", Result.FAT_PERCENT.title());
    final List<String> units = Arrays.asList(Result.FAT_PERCENT.unit(), Result.BONE_MASS.unit(), Result.BMR.unit());
    assertEquals(Arrays.asList("%", "kg", "kcal/day"), units);
    assertEquals(NativeLoader.packageVersion(), Corvane.version());
  }
}
