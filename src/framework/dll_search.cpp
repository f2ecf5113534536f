#include "dll_search.h"

#include "system_calls.h"

void AfxRestrictDllSearch()
{
    const AfxWin32Calls& calls = AfxSystemCalls();
    if (calls.SetDefaultDllDirectories != nullptr &&
        calls.SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    // Windows 7 without its update KB2533623: at least the current folder leaves the search.
    calls.SetDllDirectoryW(L"");
}
