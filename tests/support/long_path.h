#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace quorvane::testing {

// A full path in the \\?\ form, which reaches past 260 characters whatever the system's settings:
// the tests' own way to their files in deep folders.
std::wstring Extended(const std::string& path);
// A file's bytes, however deep: the tests' own code is not long-path aware.
bool WriteLong(const std::string& path, const Bytes& bytes);
std::optional<Bytes> ReadLong(const std::string& path);
// The names in a folder (a path that ends in a separator), however deep.
std::set<std::wstring> NamesIn(const std::string& folder);

// Folders nested in parent (a path that ends in a separator), 50 characters a level, until the path
// holds at least the length asked for; removed with their files afterwards, which the runtime's own
// file functions cannot do past 260 characters.
class DeepFolder {
public:
    DeepFolder(const std::string& parent, std::size_t length);
    ~DeepFolder();
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // The innermost folder, with its separator.
    const std::string& Path() const { return m_levels.back(); }

private:
    std::vector<std::string> m_levels;
};

}  // namespace quorvane::testing
