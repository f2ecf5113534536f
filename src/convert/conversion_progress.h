#pragma once

#include <cstdint>

namespace quorvane {

// The steps of a conversion, each with what a stop asked during it does.
enum class ConversionStep {
    // Opening the input, reading its mark, every try and pause of a wait for other programs, the
    // temporary's creation and mark: nothing of the output has been touched, and a stop is honoured.
    Preparing,
    // The result written beside the output: a stop is honoured, and a read or write that blocks may
    // be cancelled.
    WritingTemporary,
    // A try of the move of the result into the output's place: finished once begun.
    PuttingInPlace,
    // The output itself written over: finished once begun, since a stop would leave it cut.
    WritingInPlace,
};

constexpr bool MayStop(ConversionStep step)
{
    return step == ConversionStep::Preparing || step == ConversionStep::WritingTemporary;
}

// Whoever waits for a conversion: told how far it has got, and asked whether it is still wanted.
class ConversionProgress {
public:
    virtual ~ConversionProgress() = default;

    // The bytes of the input read so far, against its length when it was opened (0 where it has
    // none); a file that grows meanwhile is read past that length. False asks the conversion to
    // stop: it then ends as any failure does before the result takes the output's place. Told on
    // after a stop was asked, for as long as the conversion goes on.
    virtual bool GoOn(std::uint64_t bytesRead, std::uint64_t inputSize) = 0;
    // Asked as each step begins: false where a stop has been asked, and the step then does not
    // begin. A caller that cancels answers under the lock that its stop takes, so that no stop slips
    // in between its answer and a step that cannot be stopped; one that stops only by answering
    // GoOn need not answer here.
    virtual bool Begin(ConversionStep /*step*/) { return true; }
    // Told as a step that began ends, however it went.
    virtual void End(ConversionStep /*step*/) {}
    // Told just before and just after each read or write that a stop may cancel where it blocks: a
    // read or write of the temporary's conversion, and no other call. One that fails once a stop
    // has been asked counts as the stop.
    virtual void Cancellable(bool /*inside*/) {}
};

}  // namespace quorvane
