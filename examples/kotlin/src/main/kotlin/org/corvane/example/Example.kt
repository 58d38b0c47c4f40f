// SPDX-License-Identifier: MIT
// Example.kt - the Java example in Kotlin: one measurement, one rejection, one batch.
//   mvn -f examples/kotlin/pom.xml package exec:exec   (after mvn -f java/pom.xml install)
package org.corvane.example

import org.corvane.Corvane
import org.corvane.Input
import org.corvane.RejectedInputException
import org.corvane.Result

fun main() {
    println("corvane ${Corvane.version()}")

    // weight (kg), height (cm), age (years), adc (impedance count), sex (1 male, 2 female)
    val r = Corvane.compute(70.5, 175, 30, 500, 1)
    for (result in Result.values()) {
        println("${result.fieldName()} ${r.text(result)} ${result.unit()}")
    }
    println("obesityLevel ${r.obesityLevel()}")

    try {
        Corvane.compute(0.0, 175, 30, 500, 3)
    } catch (e: RejectedInputException) {
        println("rejected ${e.inputs()}: ${e.message}")
    }

    val many = Corvane.computeMany(
        doubleArrayOf(70.5, 0.0, 82.25),
        intArrayOf(175, 175, 181),
        intArrayOf(30, 30, 45),
        intArrayOf(500, 500, 430),
        intArrayOf(1, 1, 2),
    )
    for (row in 0 until many.size()) {
        println(
            "row $row fatPercent ${many.value(Result.FAT_PERCENT, row)}" +
                " obesityLevel ${many.obesityLevel(row)} rejected ${many.rejectedInputs(row)}",
        )
    }
    println("weight: ${Input.WEIGHT.range()}")
}
