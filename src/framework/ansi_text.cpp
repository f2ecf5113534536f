#include "ansi_text.h"

// UTF-8 holds every character but a lone half of a surrogate pair, which it reports as an invalid
// character; it takes no other flag. Other code pages tell a replaced character through the flag.
std::optional<std::string> ExactAnsiText(std::wstring_view text, UINT codePage)
{
    if (text.empty()) return std::string();
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL replaced = FALSE;
    BOOL* const askReplaced = utf8 ? nullptr : &replaced;
    const int length = static_cast<int>(text.size());
    const int size =
        ::WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, askReplaced);
    if (size <= 0 || replaced) return std::nullopt;
    std::string ansi(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), length, ansi.data(), size, nullptr, nullptr);
    return ansi;
}

std::wstring WideText(std::string_view ansi, UINT codePage)
{
    if (ansi.empty()) return std::wstring();
    const int length = static_cast<int>(ansi.size());
    const int size = ::MultiByteToWideChar(codePage, 0, ansi.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    ::MultiByteToWideChar(codePage, 0, ansi.data(), length, wide.data(), size);
    return wide;
}
