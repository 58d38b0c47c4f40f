// SPDX-License-Identifier: MIT
// NativeLoaderTest.java - where the library comes from, and what is said when none fits.
package org.corvane;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.UserPrincipal;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class NativeLoaderTest {
  private static String hostPlatform() {
    return NativeLoader.platform(System.getProperty("os.name"), System.getProperty("os.arch"));
  }

  @Test
  void withNothingOnTheLibraryPathTheJarsCopyIsLoaded() {
    // The pom points java.library.path at an empty folder.
    final String path = System.getProperty("java.library.path");
    assertTrue(path.endsWith("empty-library-path"), path);
    Corvane.version();
    final String platform = hostPlatform();
    assertEquals(
        "resource /org/corvane/native/" + platform + "/" + NativeLoader.fileName(platform),
        Native.SOURCE);
  }

  @Test
  void platformNamesOfTheJvmsProperties() {
    // os.name, os.arch, the jar's folder.
    final String[][] names = {
      {"Linux", "amd64", "linux-x86_64"},
      {"Linux", "x86_64", "linux-x86_64"},
      {"Linux", "aarch64", "linux-aarch64"},
      {"Linux", "arm", "linux-armhf"},
      {"Windows 10", "amd64", "windows-x86_64"},
      {"Windows Server 2022", "amd64", "windows-x86_64"},
      {"Mac OS X", "aarch64", "macos-aarch64"},
      {"FreeBSD", "amd64", "freebsd-x86_64"},
      {"Linux", "riscv64", "linux-riscv64"},
    };
    final Map<String, String[]> byPlatform = new HashMap<>();
    for (String[] n : names) {
      assertEquals(n[2], NativeLoader.platform(n[0], n[1]), n[0] + " " + n[1]);
      byPlatform.putIfAbsent(n[2], n);
    }
    // What the jar holds is named the way the loader looks for it (CMake names the folders):
    // every platform of the index is found under the loader's file name.
    final List<String> platforms = NativeLoader.platforms();
    assertTrue(platforms.contains(hostPlatform()), platforms.toString());
    for (String platform : platforms) {
      final String[] n = byPlatform.get(platform);
      assertTrue(n != null, platform + " is no platform the loader knows");
      assertEquals(
          "/org/corvane/native/" + platform + "/" + NativeLoader.fileName(platform),
          NativeLoader.resource(n[0], n[1]));
    }
  }

  @Test
  void anUnsupportedPlatformIsNamedWithWhatTheJarHolds() {
    final UnsatisfiedLinkError e =
        assertThrows(UnsatisfiedLinkError.class, () -> NativeLoader.resource("Linux", "riscv64"));
    final String message = e.getMessage();
    assertTrue(message.startsWith("no corvane_jni for linux-riscv64 (os.name Linux, os.arch riscv64)"), message);
    final List<String> platforms = NativeLoader.platforms();
    assertFalse(platforms.isEmpty());
    assertTrue(message.endsWith("this jar, which holds " + String.join(", ", platforms)), message);
    final String windows =
        assertThrows(UnsatisfiedLinkError.class, () -> NativeLoader.resource("Windows 11", "aarch64"))
            .getMessage();
    assertTrue(windows.startsWith("no corvane_jni for windows-aarch64 (os.name Windows 11, os.arch aarch64)"), windows);
  }

  @Test
  void theLibraryPathComesFirst(@TempDir Path folder) throws Exception {
    final String platform = hostPlatform();
    final String file = NativeLoader.fileName(platform);
    final Path natives = Paths.get(System.getProperty("corvane.natives"), "org", "corvane", "native");
    Files.copy(natives.resolve(platform).resolve(file), folder.resolve(file));
    final List<String> lines = probe("-Djava.library.path=" + folder, Collections.emptyMap());
    assertEquals("java.library.path", lines.get(0));
    assertEquals(Corvane.compute(70.5, 175, 30, 500, 1).toString(), lines.get(1));
  }

  @Test
  void aLibraryOfAnotherReleaseIsRefused(@TempDir Path folder) throws Exception {
    // A jar of another version: its corvane.properties comes first on the class path.
    final Path properties = folder.resolve("org/corvane/corvane.properties");
    Files.createDirectories(properties.getParent());
    Files.write(properties, "version=0.9.0\n".getBytes(StandardCharsets.UTF_8));
    final String err =
        Programs.runFailing(
            Programs.javaWithClasspathFirst(
                folder,
                "-Djava.library.path=" + folder.resolve("nothing"),
                LoaderProbe.class.getName()));
    final String platform = hostPlatform();
    assertTrue(
        err.contains(
            "java.lang.UnsatisfiedLinkError: the corvane_jni library from resource /org/corvane/native/"
                + platform + "/" + NativeLoader.fileName(platform) + " is version "
                + Corvane.version() + "; this jar needs 0.9.0"),
        err);
  }

  @Test
  void theJarsCopyLeavesNothingBehind(@TempDir Path folder) throws Exception {
    final Path empty = Files.createDirectory(folder.resolve("no-library"));
    final Path tmp = Files.createDirectory(folder.resolve("tmp"));
    final List<String> lines =
        probe(
            "-Djava.library.path=" + empty,
            Collections.emptyMap(),
            "-D" + NativeLoader.TMPDIR_PROPERTY + "=" + tmp);
    assertTrue(lines.get(0).startsWith("resource /org/corvane/native/"), lines.get(0));
    try (java.util.stream.Stream<Path> left = Files.list(tmp)) {
      assertEquals(0, left.count(), "files left in " + tmp);
    }
  }

  @Test
  void aJvmUnderAnotherLocaleWritesTheSameTexts() throws Exception {
    // The JVM sets the C locale from the environment at start-up: a German one would give
    // "23,000000" to a caller of the C interface that did not ask for the point.
    final String locales = Programs.run(java.util.Arrays.asList("locale", "-a"), null, "");
    final boolean present = locales.toLowerCase(java.util.Locale.ROOT).contains("de_de.utf8");
    if (!present && System.getenv("CI") != null) fail("de_DE.UTF-8 is missing (ci/deps.sh makes it)");
    assumeTrue(present, "no de_DE.UTF-8 locale here");
    final Map<String, String> german = new HashMap<>();
    german.put("LC_ALL", "de_DE.UTF-8");
    final List<String> lines =
        probe("-Duser.language=de", german, "-Duser.country=DE", "-Djava.library.path=" + File.separator + "nowhere");
    assertEquals(Corvane.compute(70.5, 175, 30, 500, 1).toString(), lines.get(1));
  }

  // A folder holding one file, last changed at modified (milliseconds).
  private static Path folderWithAFile(Path folder, String file, long modified) throws IOException {
    Files.createDirectory(folder);
    Files.write(folder.resolve(file), new byte[] {1});
    Files.setLastModifiedTime(folder, FileTime.fromMillis(modified));
    return folder;
  }

  @Test
  void staleFoldersOfEarlierLoadsAreRemoved(@TempDir Path root) throws IOException {
    final long now = System.currentTimeMillis();
    final Path stale =
        folderWithAFile(root.resolve("corvane-jni-1"), "corvane_jni.dll", now - 3600_000);
    final Path recent = folderWithAFile(root.resolve("corvane-jni-2"), "corvane_jni.dll", now);
    final Path other = Files.createDirectory(root.resolve("other"));
    Files.setLastModifiedTime(other, FileTime.fromMillis(now - 3600_000));
    NativeLoader.removeStale(root, now, Files.getOwner(root));
    assertFalse(Files.exists(stale));
    assertTrue(Files.exists(recent.resolve("corvane_jni.dll")));
    assertTrue(Files.exists(other));
  }

  // In a shared temporary folder anyone may put a link by that name to a folder of the user's.
  @Test
  void aLinkInPlaceOfAFolderIsNotFollowed(@TempDir Path root) throws IOException {
    final long now = System.currentTimeMillis();
    final Path shared = Files.createDirectory(root.resolve("tmp"));
    final Path precious = folderWithAFile(root.resolve("precious"), "notes.txt", now - 3600_000);
    final Path link;
    try {
      link = Files.createSymbolicLink(shared.resolve("corvane-jni-3"), precious);
    } catch (UnsupportedOperationException | IOException e) {
      assumeTrue(false, "no symbolic links here: " + e);
      return;
    }
    NativeLoader.removeStale(shared, now, Files.getOwner(root));
    assertTrue(Files.exists(precious.resolve("notes.txt")));
    assertTrue(Files.isSymbolicLink(link));
  }

  @Test
  void anotherOwnersFoldersAreLeft(@TempDir Path root) throws IOException {
    final long now = System.currentTimeMillis();
    final Path theirs =
        folderWithAFile(root.resolve("corvane-jni-4"), "corvane_jni.dll", now - 3600_000);
    final UserPrincipal someoneElse = () -> "someone else";
    NativeLoader.removeStale(root, now, someoneElse);
    assertTrue(Files.exists(theirs.resolve("corvane_jni.dll")));
  }

  private static List<String> probe(String libraryPath, Map<String, String> environment, String... more)
      throws Exception {
    final List<String> arguments = new ArrayList<>();
    arguments.add(libraryPath);
    Collections.addAll(arguments, more);
    arguments.add(LoaderProbe.class.getName());
    final String out = Programs.run(Programs.java(arguments.toArray(new String[0])), environment, "");
    final List<String> lines = new ArrayList<>();
    Collections.addAll(lines, out.split("\n"));
    assertEquals(2, lines.size(), out);
    return lines;
  }
}
