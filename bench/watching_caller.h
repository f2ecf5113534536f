#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "conversion_progress.h"

namespace quorvane::bench {

// A caller that watches the conversion as the dialog's worker does: it reads the clock at each
// block, takes the progress at most every 50 ms, and reads a stop flag that is never set.
class WatchingCaller final : public ConversionProgress {
public:
    bool GoOn(std::uint64_t bytesRead, std::uint64_t inputSize) override;

    int taken = 0;           // how often the progress was taken
    std::uint64_t part = 0;  // the last taken, of 1000

private:
    std::atomic<bool> m_stop = false;
    std::chrono::steady_clock::time_point m_lastTaken;
};

}  // namespace quorvane::bench
