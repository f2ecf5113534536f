#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// Where the system's Unicode texts meet the program's texts in the ANSI code page. Windows would
// put a look-alike, or a question mark, for a character that the code page lacks: a yen sign in
// code page 932 becomes a backslash, a fullwidth solidus in 1252 a slash. A path changed that way
// names another file, or none.

// The text in the code page exactly, or nothing when a character of it has no place there.
std::optional<std::string> ExactAnsiText(std::wstring_view text, UINT codePage);
std::wstring WideText(std::string_view ansi, UINT codePage);
