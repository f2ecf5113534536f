#include "full_path.h"

#include "ansi_code_page.h"
#include "ansi_text.h"

std::optional<std::string> AfxFullPathName(const std::string& path)
{
    const UINT codePage = AfxGetAnsiCodePage().codePage;
    const std::wstring wide = WideText(path, codePage);
    if (wide.starts_with(L"\\\\?\\")) return path;
    // The size asked for first may have grown by the time of the second call, if another thread
    // changes the current folder meanwhile.
    for (DWORD size = MAX_PATH;;) {
        std::wstring full(size, L'\0');
        const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
        if (length == 0) return std::nullopt;
        if (length < size) {
            full.resize(length);
            return ExactAnsiText(full, codePage);
        }
        size = length;
    }
}
