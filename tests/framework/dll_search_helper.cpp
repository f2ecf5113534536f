// The other process of the DLL search test: it restricts the DLL search as quorvane.exe does first
// thing, or with the argument "unrestricted" leaves it as the system set it, then loads the probe
// DLL that lies beside it by its bare name. Exit codes: 0 loaded, 1 not found, 2 bad arguments,
// 3 any other failure to load; what failed is printed.

#include <cstdio>
#include <string_view>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "dll_search.h"

int main(int argc, char** argv)
{
    const bool unrestricted = argc == 2 && std::string_view(argv[1]) == "unrestricted";
    if (argc != 1 && !unrestricted) return 2;
    if (!unrestricted) AfxRestrictDllSearch();
    if (::LoadLibraryW(L"" QUORVANE_DLL_SEARCH_PROBE) != nullptr) return 0;
    const DWORD error = ::GetLastError();
    std::printf("LoadLibraryW(%s) failed with error %lu\n", QUORVANE_DLL_SEARCH_PROBE, error);
    return error == ERROR_MOD_NOT_FOUND ? 1 : 3;
}
