/* SPDX-License-Identifier: MIT */
/* jni_md.h - JNI's machine-dependent part for Windows targets built with another OS's JDK.
 *
 * A Linux JDK ships only its own jni_md.h, whose JNIEXPORT is an ELF visibility attribute: a
 * MinGW DLL built with it would export nothing. jni.h includes this file instead when this
 * folder comes before the JDK's platform folder on the include path. The types are those of
 * every Windows JDK: int is 32 bits and long long 64 on both Windows ABIs. */
#ifndef CORVANE_WIN32_JNI_MD_H
#define CORVANE_WIN32_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef int jint;
typedef long long jlong;
typedef signed char jbyte;

#endif /* CORVANE_WIN32_JNI_MD_H */
