/*
 * Records a conversion's progress in thousandths at most every 50 ms, and answers to go on while
 * the stop flag stays unset.
 */
#include "watching_caller.h"

#include <algorithm>

namespace quorvane::bench {

bool WatchingCaller::GoOn(std::uint64_t bytesRead, std::uint64_t inputSize)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastTaken >= std::chrono::milliseconds(50)) {
        m_lastTaken = now;
        // A file that grew reports at most 1000, and an empty input counts as done.
        part = inputSize == 0 ? 1000 : std::min(bytesRead, inputSize) * 1000 / inputSize;
        ++taken;
    }
    return !m_stop;
}

}  // namespace quorvane::bench
