// SPDX-License-Identifier: MIT
// NativeLoader.java - finds and loads the JNI library: java.library.path, else the jar's copy.
package org.corvane;

import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.BufferedReader;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.SecureDirectoryStream;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.UserPrincipal;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Properties;

/**
 * Loads corvane_jni: first by {@code System.loadLibrary} (an application that installs it, an
 * Android app's jniLibs), else the copy the jar holds for the running OS and architecture,
 * under {@code /org/corvane/native/<os>-<arch>/}, written to a private temporary folder and
 * loaded from there. The folder is {@code java.io.tmpdir}, or the system property
 * {@value #TMPDIR_PROPERTY} where that is mounted noexec.
 */
final class NativeLoader {
  static final String LIBRARY = "corvane_jni";
  static final String TMPDIR_PROPERTY = "org.corvane.native.tmpdir";
  private static final String ROOT = "/org/corvane/native/";
  // Written with the libraries (java/build-natives.sh): "<os>-<arch>/<file>" per line.
  private static final String INDEX = ROOT + "index.txt";
  private static final String PREFIX = "corvane-jni-";
  // A folder of an earlier run older than this is removed: on Windows a library cannot be
  // deleted while loaded, so it stays behind; no load takes minutes between copy and load.
  private static final long STALE_MILLIS = 10L * 60 * 1000;

  private NativeLoader() {}

  /** Loads the library and says from where. */
  static String load() {
    UnsatisfiedLinkError fromPath;
    try {
      System.loadLibrary(LIBRARY);
      return "java.library.path";
    } catch (UnsatisfiedLinkError e) {
      fromPath = e;
    }
    final String osName = System.getProperty("os.name", "");
    final String osArch = System.getProperty("os.arch", "");
    final String resource;
    try {
      resource = resource(osName, osArch);
    } catch (UnsatisfiedLinkError e) {
      e.addSuppressed(fromPath);
      throw e;
    }
    final URL url = NativeLoader.class.getResource(resource);
    final String tmp = System.getProperty(TMPDIR_PROPERTY, System.getProperty("java.io.tmpdir"));
    Path folder = null;
    Path file = null;
    try {
      final Path root = Paths.get(tmp);
      // Owner-only permissions where the file system has them.
      folder = Files.createTempDirectory(root, PREFIX);
      removeStale(root, System.currentTimeMillis(), ownerOf(folder));
      file = folder.resolve(resource.substring(resource.lastIndexOf('/') + 1));
      try (InputStream in = url.openStream()) {
        Files.copy(in, file, StandardCopyOption.REPLACE_EXISTING);
      }
      System.load(file.toAbsolutePath().toString());
    } catch (IOException | UnsatisfiedLinkError e) {
      final UnsatisfiedLinkError error =
          new UnsatisfiedLinkError(
              "could not load "
                  + resource
                  + " of the jar from a copy in "
                  + tmp
                  + " (a folder mounted noexec? set -D"
                  + TMPDIR_PROPERTY
                  + "): "
                  + e);
      error.initCause(e);
      error.addSuppressed(fromPath);
      deleteQuietly(file, folder);
      throw error;
    }
    // Where a loaded library may be deleted (not Windows), nothing stays behind.
    deleteQuietly(file, folder);
    return "resource " + resource;
  }

  /**
   * The jar's library for a JVM's {@code os.name} and {@code os.arch}, or an error naming both
   * and every platform the jar holds.
   */
  static String resource(String osName, String osArch) {
    final String platform = platform(osName, osArch);
    final String resource = ROOT + platform + "/" + fileName(platform);
    if (NativeLoader.class.getResource(resource) == null) {
      throw new UnsatisfiedLinkError(
          "no corvane_jni for "
              + platform
              + " (os.name "
              + osName
              + ", os.arch "
              + osArch
              + ") on java.library.path or in this jar, which holds "
              + (platforms().isEmpty()
                  ? "none (made without java/build-natives.sh?)"
                  : String.join(", ", platforms())));
    }
    return resource;
  }

  /** The folder name of a platform: {@code linux-x86_64}, {@code windows-x86_64}, ... */
  static String platform(String osName, String osArch) {
    final String name = osName.toLowerCase(Locale.ROOT);
    final String os;
    if (name.startsWith("linux")) {
      os = "linux";
    } else if (name.startsWith("windows")) {
      os = "windows";
    } else if (name.startsWith("mac") || name.startsWith("darwin")) {
      os = "macos";
    } else {
      os = name.replaceAll("[^a-z0-9]", "");
    }
    final String arch = osArch.toLowerCase(Locale.ROOT);
    switch (arch) {
      case "amd64":
      case "x86_64":
      case "x64":
        return os + "-x86_64";
      case "aarch64":
      case "arm64":
        return os + "-aarch64";
      case "arm":
      case "armv7l":
      case "armv7":
      case "armhf":
        // Java reports "arm" for every 32-bit ARM; the library is built for the hard-float ABI.
        return os + "-armhf";
      default:
        return os + "-" + arch.replaceAll("[^a-z0-9_]", "");
    }
  }

  static String fileName(String platform) {
    if (platform.startsWith("windows-")) return LIBRARY + ".dll";
    if (platform.startsWith("macos-")) return "lib" + LIBRARY + ".dylib";
    return "lib" + LIBRARY + ".so";
  }

  /** The platforms whose library the jar holds, from its index. */
  static List<String> platforms() {
    final List<String> platforms = new ArrayList<>();
    try (InputStream in = NativeLoader.class.getResourceAsStream(INDEX)) {
      if (in == null) return platforms;
      final BufferedReader reader =
          new BufferedReader(new InputStreamReader(in, StandardCharsets.UTF_8));
      for (String line = reader.readLine(); line != null; line = reader.readLine()) {
        final int slash = line.indexOf('/');
        if (slash > 0) platforms.add(line.substring(0, slash));
      }
    } catch (IOException e) {
      platforms.add("(unreadable index: " + e + ")");
    }
    return platforms;
  }

  /** The version of this package, written into the jar by Maven. */
  static String packageVersion() {
    final Properties properties = new Properties();
    try (InputStream in = NativeLoader.class.getResourceAsStream("corvane.properties")) {
      if (in != null) properties.load(in);
    } catch (IOException e) {
      // an unreadable jar: the comparison below then names no version
    }
    return properties.getProperty("version", "(unknown: no org/corvane/corvane.properties)");
  }

  /**
   * Removes the folders of earlier loads in root: those of the owner's older than
   * STALE_MILLIS. The folder is often shared (/tmp), so no link is followed, and where the
   * system allows, each folder is opened and emptied through its handle: a link put in place
   * of a folder could otherwise have its target's files removed.
   */
  static void removeStale(Path root, long now, UserPrincipal owner) {
    if (owner == null) return;
    try (DirectoryStream<Path> folders = Files.newDirectoryStream(root, PREFIX + "*")) {
      for (Path folder : folders) {
        try {
          final BasicFileAttributes attributes =
              Files.readAttributes(folder, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
          if (!attributes.isDirectory()
              || now - attributes.lastModifiedTime().toMillis() < STALE_MILLIS
              || !owner.equals(Files.getOwner(folder, LinkOption.NOFOLLOW_LINKS))) {
            continue;
          }
          if (folders instanceof SecureDirectoryStream) {
            final SecureDirectoryStream<Path> parent = (SecureDirectoryStream<Path>) folders;
            final Path name = folder.getFileName();
            try (SecureDirectoryStream<Path> files =
                parent.newDirectoryStream(name, LinkOption.NOFOLLOW_LINKS)) {
              for (Path file : files) files.deleteFile(file.getFileName());
            }
            parent.deleteDirectory(name);
          } else {
            try (DirectoryStream<Path> files = Files.newDirectoryStream(folder)) {
              for (Path file : files) Files.deleteIfExists(file);
            }
            Files.deleteIfExists(folder);
          }
        } catch (IOException | SecurityException e) {
          // still loaded by another process, or not ours to remove
        }
      }
    } catch (IOException | SecurityException e) {
      // no listing: nothing to tidy
    }
  }

  /** The owner of a file, or null where the file system keeps none. */
  private static UserPrincipal ownerOf(Path file) {
    try {
      return Files.getOwner(file);
    } catch (IOException | UnsupportedOperationException | SecurityException e) {
      return null;
    }
  }

  private static void deleteQuietly(Path file, Path folder) {
    try {
      if (file != null) Files.deleteIfExists(file);
      if (folder != null) Files.deleteIfExists(folder);
    } catch (IOException | SecurityException e) {
      // Windows: the loaded library stays until a later load removes it as stale.
    }
  }
}
