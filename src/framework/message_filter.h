#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Lets a message from a program of lower rights (Explorer's, say) through to the window, where this
// program runs as administrator: Windows would otherwise drop it (Windows 7 on).
void AfxAllowFromLowerRights(HWND window, UINT message);
