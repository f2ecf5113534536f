#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// A path text of the active ANSI code page as Windows' Unicode file functions take it: the full path
// that Windows opens for it, so that a name put together from it (a stream's, say) is beside the
// very file it opens. A path too long for the plain form is given in the \\?\ form, so that it opens
// whether or not long paths are turned on; one already in that form is taken as it stands. Nothing
// for a text that does not convert exactly: it would name another file, or none; nothing either for
// one whose last part holds a colon, which names a stream of a file rather than a file. A stream's name,
// where given, is put after the file's full path, so that it names a stream of the file opened.
std::optional<std::wstring> SystemPath(const std::string& path, std::wstring_view stream = {}) noexcept;

}  // namespace quorvane
