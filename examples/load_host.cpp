// SPDX-License-Identifier: MIT
// load_host.cpp - a host that loads the library at run time by its file name, finds
// getBodyfatResults by name and prints one measurement. Usage: corvane_load_host [library]
#include <corvane.h>  // the record's layout and the calling convention; nothing is linked

#include <cstdio>
#include <memory>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using GetBodyfatResults = BodyfatResults*(CORVANE_CALL*)(double, std::int32_t, std::int32_t,
                                                         std::int32_t, std::int32_t);

#if defined(_WIN32)
const char* const defaultLibrary = "Corvane.dll";
#elif defined(__APPLE__)
const char* const defaultLibrary = "libCorvane.1.dylib";
#else
const char* const defaultLibrary = "libCorvane.so.1";  // the soname: any 1.x library will do
#endif

int main(int argc, char** argv) {
  const char* library = argc > 1 ? argv[1] : defaultLibrary;

#if defined(_WIN32)
  HMODULE module = LoadLibraryA(library);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: error %lu\n", library, GetLastError());
    return 1;
  }
  auto getResults =
      reinterpret_cast<GetBodyfatResults>(GetProcAddress(module, "getBodyfatResults"));
#else
  void* module = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", library, dlerror());
    return 1;
  }
  auto getResults = reinterpret_cast<GetBodyfatResults>(dlsym(module, "getBodyfatResults"));
#endif
  if (getResults == nullptr) {
    std::fprintf(stderr, "%s does not export getBodyfatResults\n", library);
    return 1;
  }

  {
    // weight 70 kg, height 175 cm, age 30, adc 500, male. Deleted before the library goes.
    std::unique_ptr<BodyfatResults> r(getResults(70.0, 175, 30, 500, 1));
    std::printf("bmi %s\nfat %% %s\nmuscle kg %s\nobesity level %d\n", r->bmi.c_str(),
                r->fatPercent.c_str(), r->muscleMass.c_str(), r->obesityLevel);
  }

#if defined(_WIN32)
  FreeLibrary(module);
#else
  dlclose(module);
#endif
  return 0;
}
