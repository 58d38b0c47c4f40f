// SPDX-License-Identifier: MIT
// Programs.java - the native programs the tests compare with, and child JVMs.
package org.corvane;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;

final class Programs {
  private Programs() {}

  /**
   * The program a system property names (set by the pom). Missing, the test is skipped, or
   * fails under CI, where nothing may be skipped.
   */
  static Path required(String property, String howToBuild) {
    final Path path = Paths.get(System.getProperty(property, ""));
    if (!Files.isExecutable(path)) {
      final String message = property + ": no program at " + path + "; " + howToBuild;
      if (System.getenv("CI") != null) fail(message);
      assumeTrue(false, message);
    }
    return path;
  }

  static Path tool() {
    return required("corvane.tool", "build it with java/build-natives.sh");
  }

  static Path oracle() {
    return required("corvane.oracle", "build it with java/build-natives.sh (the java preset)");
  }

  /** Runs a program to its end with the given standard input; returns standard output. */
  static String run(List<String> command, Map<String, String> environment, String input)
      throws IOException, InterruptedException {
    final ProcessBuilder builder = new ProcessBuilder(command);
    builder.redirectError(ProcessBuilder.Redirect.INHERIT);
    if (environment != null) builder.environment().putAll(environment);
    final Process process = builder.start();
    // Standard input from another thread, so that a full output pipe cannot stop either side.
    final Thread writer =
        new Thread(
            () -> {
              try (OutputStream in = process.getOutputStream()) {
                in.write(input.getBytes(StandardCharsets.UTF_8));
              } catch (IOException e) {
                // the program ended early; its exit status says why
              }
            });
    writer.start();
    final ByteArrayOutputStream out = new ByteArrayOutputStream();
    try (InputStream stdout = process.getInputStream()) {
      final byte[] buffer = new byte[1 << 16];
      for (int n = stdout.read(buffer); n >= 0; n = stdout.read(buffer)) out.write(buffer, 0, n);
    }
    writer.join();
    assertEquals(0, process.waitFor(), "exit status of " + command);
    return new String(out.toByteArray(), StandardCharsets.UTF_8);
  }

  /** A java command for a child JVM with this module's classes and test classes. */
  static List<String> java(String... arguments) {
    return javaWithClasspathFirst(null, arguments);
  }

  /** The same, with a folder of classes or resources before the module's on the class path. */
  static List<String> javaWithClasspathFirst(Path first, String... arguments) {
    final List<String> command = new ArrayList<>();
    command.add(Paths.get(System.getProperty("java.home"), "bin", "java").toString());
    command.add("-cp");
    command.add(
        (first == null ? "" : first + File.pathSeparator)
            + location(Corvane.class)
            + File.pathSeparator
            + location(LoaderProbe.class));
    command.addAll(Arrays.asList(arguments));
    return command;
  }

  /** Runs a program that must fail; returns its standard error. */
  static String runFailing(List<String> command) throws IOException, InterruptedException {
    final ProcessBuilder builder = new ProcessBuilder(command);
    builder.redirectOutput(ProcessBuilder.Redirect.INHERIT);
    final Process process = builder.start();
    process.getOutputStream().close();
    final ByteArrayOutputStream err = new ByteArrayOutputStream();
    try (InputStream stderr = process.getErrorStream()) {
      final byte[] buffer = new byte[1 << 16];
      for (int n = stderr.read(buffer); n >= 0; n = stderr.read(buffer)) err.write(buffer, 0, n);
    }
    final int status = process.waitFor();
    final String text = new String(err.toByteArray(), StandardCharsets.UTF_8);
    if (status == 0) fail(command + " succeeded; its standard error: " + text);
    return text;
  }

  private static String location(Class<?> type) {
    try {
      return Paths.get(type.getProtectionDomain().getCodeSource().getLocation().toURI())
          .toString();
    } catch (URISyntaxException e) {
      throw new IllegalStateException(e);
    }
  }
}
