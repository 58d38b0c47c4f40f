// SPDX-License-Identifier: MIT
// load_library.cpp - a host that finds the library as integrators' hosts do: load the module by
// name at run time, look the function up by its plain name, call it, unload. On Windows a
// DllMain that reported failure would make LoadLibrary fail.
#include <corvane.h>

#include <cstdio>
#include <memory>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using Entry = decltype(&getBodyfatResults);

int check(Entry entry) {
  std::unique_ptr<BodyfatResults> r(entry(70, 175, 30, 500, 1));
  std::printf("fatPercent %s\n", r->fatPercent.c_str());
  return r->fatPercent == "17.700000" ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(argv[1]);
  if (!module) {
    std::printf("LoadLibrary(%s) failed: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  auto entry = reinterpret_cast<Entry>(GetProcAddress(module, "getBodyfatResults"));
  if (!entry) {
    std::printf("no export named getBodyfatResults\n");
    return 1;
  }
  const int status = check(entry);
  if (!FreeLibrary(module)) return 1;
#else
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::printf("dlopen failed: %s\n", dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<Entry>(dlsym(module, "getBodyfatResults"));
  if (!entry) {
    std::printf("no symbol named getBodyfatResults\n");
    return 1;
  }
  const int status = check(entry);
  if (dlclose(module) != 0) return 1;
#endif
  return status;
}
