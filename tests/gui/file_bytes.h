#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "scratch_dir.h"

namespace quorvane::gui {

using testing::Bytes;

// Files named by ANSI path texts, as the program itself names them: also names in double-byte
// characters. Names that the test's own code page cannot hold are given in Unicode.
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteBytes(const std::wstring& path, const Bytes& bytes);
// The file's content, or nothing if there is no such file.
std::optional<Bytes> ReadBytes(const std::string& path);
std::optional<Bytes> ReadBytes(const std::wstring& path);
// The ANSI text in Unicode.
std::wstring Wide(const std::string& text);
bool IsDirectory(const std::string& path);
// A new file of that size that takes no room on the disk and no time to make: all zeros.
bool MakeSparseFile(const std::string& path, std::uintmax_t size);

// Everything under a directory, by path: each file with its content, each directory with nothing.
using Tree = std::map<std::string, std::optional<Bytes>>;
Tree TreeOf(const std::string& directory);

}  // namespace quorvane::gui
