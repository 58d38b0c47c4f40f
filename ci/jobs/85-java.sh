#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# 85-java.sh - the Java package (java/, docs/java.md): the JNI libraries of linux-x86_64,
# linux-aarch64, linux-armhf and windows-x86_64 built and checked by java/build-natives.sh (the
# harness natively, under qemu-aarch64, qemu-arm and wine64, with one transcript for all), then
# `mvn verify` and `install` (JUnit 5 through Surefire), the jar's contents, the Java and Kotlin
# examples built and run against the installed jar (and held against the C example host), and
# the JMH benchmark compiled, not run. Maven fetches what it lacks from Maven Central into
# ~/.m2. Prints each step's time.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash ci/deps.sh --packages openjdk-17-jdk-headless maven g++-aarch64-linux-gnu \
  g++-arm-linux-gnueabihf g++-mingw-w64-x86-64-posix qemu-user wine64

root=$PWD
mvn=(mvn -B -ntp)
version=1.2.0
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-java.XXXXXX")
trap 'rm -rf "$work"' EXIT

step() {
  local name=$1 start=$SECONDS
  shift
  echo "--- ${name}"
  "$@"
  echo "--- ${name}: $((SECONDS - start)) s"
}

step "JNI libraries" bash java/build-natives.sh
step "mvn install (verify: tests, jar, sources, javadoc)" "${mvn[@]}" -f java/pom.xml install

check_jar() {
  local jar=java/target/corvane-${version}.jar
  for f in "$jar" "java/target/corvane-${version}-sources.jar" "java/target/corvane-${version}-javadoc.jar"; do
    [ -s "$f" ] || { echo "85-java: $f is missing" >&2; exit 1; }
  done
  jar tf "$jar" | grep '^org/corvane/native/.*[^/]$' | LC_ALL=C sort >"$work/natives"
  printf '%s\n' org/corvane/native/index.txt \
    org/corvane/native/linux-aarch64/libcorvane_jni.so \
    org/corvane/native/linux-armhf/libcorvane_jni.so \
    org/corvane/native/linux-x86_64/libcorvane_jni.so \
    org/corvane/native/windows-x86_64/corvane_jni.dll >"$work/expected"
  if ! diff "$work/expected" "$work/natives"; then
    echo "85-java: the jar's native libraries differ from the four platforms'" >&2
    exit 1
  fi
  (cd "$work" && jar xf "$root/$jar" META-INF/MANIFEST.MF)
  grep -q "^Automatic-Module-Name: org.corvane" "$work/META-INF/MANIFEST.MF" \
    || { echo "85-java: no Automatic-Module-Name in the manifest" >&2; exit 1; }
  echo "the jar holds the classes, the four libraries and their index; sources and javadoc jars beside it"
}
step "the jar's contents" check_jar

examples() {
  "${mvn[@]}" -q -f examples/java/pom.xml package exec:exec -Dexec.outputFile="$work/java.out"
  "${mvn[@]}" -q -f examples/kotlin/pom.xml package exec:exec -Dexec.outputFile="$work/kotlin.out"
  cat "$work/java.out"
  if ! diff "$work/java.out" "$work/kotlin.out"; then
    echo "85-java: the Kotlin example printed otherwise than the Java one" >&2
    exit 1
  fi
  # The record's lines, as the C example host prints them for the same measurement.
  cmake --preset release >/dev/null
  cmake --build --preset release --target corvane_c_example_host >/dev/null
  build/release/examples/corvane_c_example_host 70.5 175 30 500 1 | tail -n 17 >"$work/c.out"
  if ! sed -n '2,18p' "$work/java.out" | diff - "$work/c.out"; then
    echo "85-java: the Java example's record differs from the C host's" >&2
    exit 1
  fi
  echo "the Java and Kotlin examples print the same, and the C host's record"
}
step "examples in Java and Kotlin" examples

step "JMH benchmark (compiled only)" "${mvn[@]}" -q -f java/bench/pom.xml package
