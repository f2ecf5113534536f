#pragma once

#include <cstdint>

namespace quorvane {

// Whoever waits for a conversion: told how far it has got, and asked whether it is still wanted.
class ConversionProgress {
public:
    virtual ~ConversionProgress() = default;

    // The bytes of the input read so far, against its length when it was opened (0 where it has
    // none); a file that grows meanwhile is read past that length. False asks the conversion to
    // stop: it then ends as any failure does before the result takes the output's place. A read or
    // write that fails once a stop has been asked counts as the stop (the caller may cancel one
    // that blocks). Told on after a stop was asked, for as long as the conversion goes on.
    virtual bool GoOn(std::uint64_t bytesRead, std::uint64_t inputSize) = 0;
    // Told when the output starts and stops being written where it is: no stop is taken then, since
    // it would leave the output cut.
    virtual void WritingInPlace(bool /*writing*/) {}
};

}  // namespace quorvane
