// SPDX-License-Identifier: MIT
// dll_main.cpp - the Windows load handler: nothing to set up, every notification succeeds.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
