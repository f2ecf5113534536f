#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <climits>
#include <new>

#include "system_calls_win32.h"
#include "system_path_win32.h"

namespace quorvane {
namespace {

// The plain form holds a path of at most this many characters, its terminating zero aside.
constexpr std::size_t kLongestPlainPath = MAX_PATH - 1;
// The form that Windows takes as it stands, of any length.
constexpr wchar_t kVerbatim[] = L"\\\\?\\";

std::optional<std::wstring> ExactUnicode(const std::string& text)
{
    if (text.empty()) return std::wstring();
    if (text.size() > INT_MAX) return std::nullopt;
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), size);
    return wide;
}

// The path with its separators, dots and relative parts resolved as Windows resolves them.
std::optional<std::wstring> FullPath(const std::wstring& path)
{
    for (DWORD size = 1024;;) {
        std::wstring full(size, L'\0');
        const DWORD length = SystemCalls().GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (length == 0) return std::nullopt;
        if (length < size) {
            full.resize(length);
            return full;
        }
        size = length;  // the size needed, with the terminating zero
    }
}

// A colon in the last part of a full path names a stream of a file, not a file: what is converted
// and what is made are files. A drive named alone, as in "\\.\C:", is no stream.
bool NamesAStream(std::wstring_view full)
{
    const std::size_t separator = full.find_last_of(L"\\/");
    const std::wstring_view last = separator == std::wstring_view::npos ? full : full.substr(separator + 1);
    const bool driveAlone = last.size() == 2 && last[1] == L':';
    return !driveAlone && last.find(L':') != std::wstring_view::npos;
}

}  // namespace

std::optional<std::wstring> SystemPath(const std::string& path, std::wstring_view stream) noexcept
{
    // Memory that runs out names no file either: some callers may not fail otherwise.
    try {
        std::optional<std::wstring> wide = ExactUnicode(path);
        if (!wide) return std::nullopt;
        // Taken by Windows as it stands, with nothing trimmed or resolved.
        if (wide->starts_with(kVerbatim)) {
            if (NamesAStream(*wide)) return std::nullopt;
            return *wide + std::wstring(stream);
        }
        // Resolved as Windows resolves it on opening: the current folder, "..", "/", and the
        // dots and spaces it trims off the end. "//?/" comes back as "\\?\", resolved.
        std::optional<std::wstring> full = FullPath(*wide);
        if (!full || NamesAStream(*full)) return std::nullopt;
        *full += stream;
        if (full->starts_with(kVerbatim) || full->size() <= kLongestPlainPath) return full;
        if (full->starts_with(L"\\\\.\\")) return kVerbatim + full->substr(4);
        if (full->starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full->substr(2);
        return kVerbatim + *full;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace quorvane
