#include "file_identity.h"

namespace quorvane {

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    constexpr std::array<std::uint8_t, 16> kUnnumbered{};
    if (a.volume != b.volume) return false;
    if (a.id != kUnnumbered && b.id != kUnnumbered) return a.id == b.id;
    // Without numbers, the final paths are the only sure sign: a symbolic link resolves to its
    // target's path.
    return !a.finalPath.empty() && a.finalPath == b.finalPath;
}

}  // namespace quorvane
