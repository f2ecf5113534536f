#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <string>

// Has the window take files dropped on it from Explorer (WM_DROPFILES), also where this program runs
// as administrator and Explorer does not: Windows would otherwise drop the messages that bring
// them, which come from a program of lower rights (Windows 7 on).
void AfxAcceptDroppedFiles(HWND window);

// The first of the files dropped, its path whole, in Unicode; the drop is released.
std::wstring AfxFirstDroppedFile(HDROP drop);
