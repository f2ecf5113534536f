/*
 * Finds the program under test and its edition. By default the program is the quorvane.exe in this
 * test executable's own folder, found through GetModuleFileNameW, and the edition is the one this
 * test build targets. Environment variables can override both, and a variable set to an empty text
 * counts as unset. A Unix path given for the program becomes a Wine drive Z: path.
 */
#include "built_program.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "file_bytes.h"

namespace quorvane::gui {
namespace {

std::string FromEnvironment(const char* name, std::string fallback)
{
    const char* value = std::getenv(name);
    // An empty value falls back too, so QUORVANE_PROGRAM set to "" still picks the program beside
    // this one.
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

std::wstring BesideThisProgram(const std::wstring& name)
{
    // Room for the longest path Windows has; a bundle may be unpacked in a deep folder.
    std::wstring path(32768, L'\0');
    // GetModuleFileNameW returns the count of characters copied, without the terminator, so the
    // resize cuts the buffer to the path itself.
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    // The +1 keeps the backslash: "C:\t\gui.exe" gives "C:\t\" + name. With no backslash, npos + 1
    // wraps to 0 and only the name is left.
    return path.substr(0, path.rfind(L'\\') + 1) + name;
}

std::wstring BuiltProgramPath()
{
    std::string unixPath = FromEnvironment("QUORVANE_PROGRAM", "");
    if (unixPath.empty()) return BesideThisProgram(L"quorvane.exe");
    std::replace(unixPath.begin(), unixPath.end(), '/', '\\');
    return L"Z:" + Wide(unixPath);
}

std::string BuiltProgramEdition()
{
#ifdef _WIN64
    return FromEnvironment("QUORVANE_PROGRAM_EDITION", "x64");
#else
    return FromEnvironment("QUORVANE_PROGRAM_EDITION", "i386");
#endif
}

}  // namespace quorvane::gui
