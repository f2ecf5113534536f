/*
 * Copies a file unchanged through the file-access layer in blocks of the conversion's block size,
 * reusing one buffer for every read. The output is emptied before writing, and any failed step
 * returns false.
 */
#include "plain_copy.h"

#include <memory>

#include "word_rotation.h"

namespace quorvane::bench {

bool CopyPlain(const std::string& from, const std::string& to, FileAccess& files)
{
    const auto buffer = std::make_unique_for_overwrite<std::byte[]>(kConversionBlockSize);
    const std::unique_ptr<OpenFile> input = files.OpenForReading(from);
    const std::unique_ptr<OpenFile> output =
        input ? files.OpenForWriting(to, WriteOpening::Shared).file : nullptr;
    if (!output || !output->Truncate()) return false;

    for (;;) {
        const std::optional<std::size_t> received = input->Read({buffer.get(), kConversionBlockSize});
        if (!received) return false;
        if (*received == 0) break;
        if (!output->Write({buffer.get(), *received})) return false;
    }
    // The output is closed even when the input's close fails.
    const bool inputClosed = input->Close();
    return output->Close() && inputClosed;
}

}  // namespace quorvane::bench
