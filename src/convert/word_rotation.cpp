#include "word_rotation.h"

#include <bit>
#include <cstring>

namespace quorvane {

std::string_view MessageText(ConversionOutcome outcome)
{
    switch (outcome) {
    case ConversionOutcome::Converted: return "OK";
    case ConversionOutcome::OpenFailed: return "File open error.";
    case ConversionOutcome::ReadFailed: return "File read error.";
    case ConversionOutcome::WriteFailed: return "File write error.";
    case ConversionOutcome::Stopped: return "";
    }
    return "File open error.";
}

void RotateWords(std::span<std::byte> block)
{
    // Eight words at a time in one 16-byte vector, which both targets do in single SSE2 instructions,
    // and four independent vectors a step, which keeps the processor busy: the conversion then takes
    // little more time than the copy it rides on.
    static_assert(std::endian::native == std::endian::little, "the lanes must be little-endian words");
    using Lanes = std::uint16_t __attribute__((vector_size(16)));
    constexpr std::size_t kStep = 4 * sizeof(Lanes);

    std::byte* bytes = block.data();
    const auto rotateLanes = [bytes](std::size_t at) {
        Lanes lanes;
        std::memcpy(&lanes, bytes + at, sizeof lanes);
        lanes = (lanes << 4) | (lanes >> 12);
        std::memcpy(bytes + at, &lanes, sizeof lanes);
    };
    const std::size_t size = block.size() & ~std::size_t{1};
    std::size_t i = 0;
    for (; i + kStep <= size; i += kStep) {
        for (std::size_t lane = 0; lane < kStep; lane += sizeof(Lanes)) rotateLanes(i + lane);
    }
    for (; i + sizeof(Lanes) <= size; i += sizeof(Lanes)) rotateLanes(i);
    for (; i < size; i += 2) {
        std::uint16_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        word = RotateWord(word);
        std::memcpy(bytes + i, &word, sizeof word);
    }
}

}  // namespace quorvane
