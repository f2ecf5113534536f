#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorvane {

// What tells two open files apart, as far as the system can say. Two paths that lead to one file
// (a hard or symbolic link) must give identities that SameFile takes for one file.
struct FileIdentity {
    std::uint64_t volume = 0;
    // The file's number on its volume, up to 128 bits; all zero where the volume numbers no files
    // (some network redirectors), and for anything that is not a file on a disk.
    std::array<std::uint8_t, 16> id{};
    // The path the system resolves the file to; only known where id is not, and empty otherwise.
    std::string finalPath;
};

// True only when both identities surely name one file: a file that cannot be told apart from
// others, such as a device, is never the same as anything.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace quorvane
