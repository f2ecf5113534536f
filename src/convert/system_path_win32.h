#pragma once

#include <optional>
#include <string>

namespace quorvane {

// A path text of the active ANSI code page as Windows' Unicode file functions take it. A path too long
// for the plain form is given in the \\?\ form of the full path that Windows resolves it to, so that
// it opens whether or not long paths are turned on. Nothing for a text that does not convert exactly:
// it would name another file, or none.
std::optional<std::wstring> SystemPath(const std::string& path) noexcept;

}  // namespace quorvane
