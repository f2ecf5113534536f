#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "conversion_progress.h"
#include "file_access.h"
#include "lead_bytes.h"

namespace quorvane {

enum class ConversionOutcome {
    Converted,    // the whole input was converted and the output is complete
    OpenFailed,   // the input or the output did not open; nothing was written
    ReadFailed,   // reading the input failed; the output's name holds what it held before
    WriteFailed,  // writing, closing or putting the output in place failed; as for ReadFailed
    Stopped,      // the caller asked it to stop; as for ReadFailed, and nothing is shown
};

// The conversion reads and writes in blocks of this size: large enough that the system sees few, long
// transfers, small enough that a block stays in the processor's cache from its reading through its
// rotation to its writing; fixed, so memory does not grow with the file. Of 64 KiB to 4 MiB, it timed
// fastest natively and under Wine in both editions (docs/performance.md).
constexpr std::size_t kConversionBlockSize = std::size_t{1} << 18;

// The text the user is shown for an outcome.
std::string_view MessageText(ConversionOutcome outcome);

// A 16-bit word rotated left by four bits: 0xABCD gives 0xBCDA.
constexpr std::uint16_t RotateWord(std::uint16_t word)
{
    return static_cast<std::uint16_t>((word << 4) | (word >> 12));
}

// Rotates every little-endian word of an even-length block in place.
void RotateWords(std::span<std::byte> block);

// Writes beside the input, under DeriveOutputPath's name, a copy in which every little-endian
// 16-bit word is rotated left by four bits; a trailing odd byte is dropped. The input is never
// changed, and an existing output is replaced unless it is the input itself. The result is written
// under TemporaryPathFor's name and replaces the output only when complete, so that whenever the
// program ends, the output's name holds its earlier content or the whole result. Another program
// holding either file for a moment is waited out, bounded. Only where that cannot be (another
// program has the output open, or still holds it after the wait, or the folder takes no new file)
// is the output written in place.
//
// Progress, where given, is told of each block read and asked whether to go on, and asked again at
// each pause of a wait for another program before the result takes the output's place; it is told
// on after a stop was asked, for as long as the conversion goes on. A read or write that fails once
// a stop was asked is taken for the stop. Writing in place is told, as it begins and ends, but never
// stopped, since that would leave a cut output.
ConversionOutcome ConvertFile(const std::string& path,
                              const LeadByteSet& leadBytes,
                              FileAccess& files,
                              ConversionProgress* progress = nullptr) noexcept;

}  // namespace quorvane
