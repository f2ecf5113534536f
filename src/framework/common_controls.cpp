#include "common_controls.h"

#include <commctrl.h>

#include <string>

#include "system_function.h"

namespace {

// Loaded once, for the rest of the run: the controls' classes live in it.
HMODULE LoadFromSystem32()
{
    const HMODULE module = ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module != nullptr || ::GetLastError() != ERROR_INVALID_PARAMETER) return module;
    // Windows 7 without the update that knows the flag: the same file by its full path.
    std::wstring path(MAX_PATH, L'\0');
    const UINT length = ::GetSystemDirectoryW(path.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    path.resize(length);
    return ::LoadLibraryExW((path + L"\\comctl32.dll").c_str(), nullptr, 0);
}

}  // namespace

bool AfxInitCommonControls(DWORD classes)
{
    static const HMODULE module = LoadFromSystem32();
    using InitCommonControlsExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto initCommonControlsEx =
        SystemFunction<InitCommonControlsExFunction>(module, "InitCommonControlsEx");
    if (initCommonControlsEx == nullptr) return false;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), classes};
    return initCommonControlsEx(&controls) != FALSE;
}
