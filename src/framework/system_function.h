#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// A function of a system DLL already loaded that older Windows lack, or that is there only with an
// update: null where the system has none. Called through the type given, which must be its own.
template <class Function> Function SystemFunction(HMODULE module, const char* name)
{
    const FARPROC found = module != nullptr ? ::GetProcAddress(module, name) : nullptr;
    // Through a function type without arguments, which converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}
