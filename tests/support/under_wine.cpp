#include "under_wine.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace quorvane::testing {

// Wine's own system library has an entry point that Windows' lacks.
bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace quorvane::testing
