#pragma once

#include <cstddef>
#include <string>

#include "file_access.h"

namespace quorvane::bench {

// What a pass does to each block between reading and writing it.
enum class BlockWork { Copy, Rotate };

// Reads a file and writes it into a new one through the given file-access layer, in blocks of the
// given size, each copied as it is or rotated as the conversion rotates it. A copy at the
// conversion's block size is the least time any read-transform-write pass over that file can take
// with that block; a rotation is the conversion's own loop without its temporary and the move, so
// that another block size can be timed without building the program for it.
bool PassBlocks(
    const std::string& from, const std::string& to, FileAccess& files, std::size_t blockSize, BlockWork work);

}  // namespace quorvane::bench
