/*
 * Reads a file through the given file-access layer and writes it to another in blocks of a given
 * size, rotating the words of each block first when asked. The output is opened shared and emptied
 * before the first write. A read of zero bytes ends the pass, and any failed open, read, write or
 * close returns false.
 */
#include "block_pass.h"

#include <memory>

#include "word_rotation.h"

namespace quorvane::bench {

bool PassBlocks(
    const std::string& from, const std::string& to, FileAccess& files, std::size_t blockSize, BlockWork work)
{
    // Even, so that no word is split between two blocks: the benchmark's files have even lengths.
    blockSize &= ~std::size_t{1};
    const auto buffer = std::make_unique_for_overwrite<std::byte[]>(blockSize);
    const std::unique_ptr<OpenFile> input = files.OpenForReading(from);
    const std::unique_ptr<OpenFile> output =
        input ? files.OpenForWriting(to, WriteOpening::Shared).file : nullptr;
    if (!output || !output->Truncate()) return false;

    for (;;) {
        const std::span<std::byte> block{buffer.get(), blockSize};
        const std::optional<std::size_t> received = input->Read(block);
        if (!received) return false;
        if (*received == 0) break;
        if (work == BlockWork::Rotate) RotateWords(block.first(*received));
        if (!output->Write(block.first(*received))) return false;
    }
    // Both files are closed even if the input's close fails, and the result reflects both closes.
    const bool inputClosed = input->Close();
    return output->Close() && inputClosed;
}

}  // namespace quorvane::bench
