#pragma once

#include <optional>
#include <string>

// The full path that Windows opens for a path text of the ANSI code page, resolved now, once: against
// the current folder as it is at this moment, with "..", "/" and the dots and spaces that Windows
// trims off the end of a path resolved as it resolves them. A text in the \\?\ form is taken as it
// stands. Nothing where Windows cannot resolve the text, or where the code page cannot hold the
// path (a current folder named in another script).
std::optional<std::string> AfxFullPathName(const std::string& path);
