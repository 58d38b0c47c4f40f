/* SPDX-License-Identifier: MIT */
/* load_host.c - a C host that loads the C interface at run time by its file name, finds its
 * functions by name and checks that the library is at least the header's version.
 * Usage: load_host [library] */
#include <corvane_c.h> /* the types and the calling convention; nothing is linked */
#include <stdio.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

typedef unsigned(CORVANE_C_CALL* compute_fn)(double, int32_t, int32_t, int32_t, int32_t, unsigned,
                                             corvane_record*);
typedef unsigned(CORVANE_C_CALL* version_number_fn)(void);

#if defined(_WIN32)
static const char* const default_library = "corvane_c.dll";
#elif defined(__APPLE__)
static const char* const default_library = "libcorvane_c.1.dylib";
#else
static const char* const default_library = "libcorvane_c.so.1"; /* the soname: any 1.x */
#endif

int main(int argc, char** argv) {
  const char* library = argc > 1 ? argv[1] : default_library;
  compute_fn compute;
  version_number_fn version_number;
  corvane_record r;
  unsigned status;

#if defined(_WIN32)
  HMODULE module = LoadLibraryA(library);
  if (module == NULL) {
    fprintf(stderr, "cannot load %s: error %lu\n", library, GetLastError());
    return 1;
  }
  /* Function pointers of one type converted to another: the usual Windows way. */
  compute = (compute_fn)(void (*)(void))GetProcAddress(module, "corvane_compute");
  version_number =
      (version_number_fn)(void (*)(void))GetProcAddress(module, "corvane_version_number");
#else
  void* module = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (module == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", library, dlerror());
    return 1;
  }
  /* POSIX guarantees that dlsym's object pointer converts to a function pointer. */
  *(void**)&compute = dlsym(module, "corvane_compute");
  *(void**)&version_number = dlsym(module, "corvane_version_number");
#endif
  if (compute == NULL || version_number == NULL) {
    fprintf(stderr, "%s does not export the C interface\n", library);
    return 1;
  }
  /* The same major version, and no older than the header: everything declared is there. */
  if (version_number() / 10000 != CORVANE_VERSION_MAJOR ||
      version_number() < CORVANE_VERSION_NUMBER) {
    fprintf(stderr, "%s is version %u, this host needs %s\n", library, version_number(),
            CORVANE_VERSION_STRING);
    return 1;
  }

  /* weight 70 kg, height 175 cm, age 30, adc 500, male; "." whatever the locale */
  status = compute(70.0, 175, 30, 500, 1, CORVANE_POINT, &r);
  if (status == 0) {
    printf("bmi %s\nfat %% %s\nmuscle kg %s\nobesity level %d\n", r.text[CORVANE_BMI],
           r.text[CORVANE_FAT_PERCENT], r.text[CORVANE_MUSCLE_MASS], (int)r.obesity_level);
  }

#if defined(_WIN32)
  FreeLibrary(module);
#else
  dlclose(module);
#endif
  return status == 0 ? 0 : 1;
}
