#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Registers the system's common control classes named (ICC_*), from the comctl32.dll of System32
// alone. It is none of the DLLs that Windows always takes from there, so the program does not
// import it: the loader would look for it beside the program first. False where it cannot be had.
bool AfxInitCommonControls(DWORD classes);
