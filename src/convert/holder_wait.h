#pragma once

#include <array>
#include <chrono>

#include "file_access.h"

namespace quorvane {

// A change held up by another program is tried again after each of these pauses, as Git for
// Windows retries: 1.27 s in all, a wait that the user sees but hardly minds.
inline constexpr std::array<std::chrono::milliseconds, 9> kHolderPauses{
    std::chrono::milliseconds{0},
    std::chrono::milliseconds{1},
    std::chrono::milliseconds{10},
    std::chrono::milliseconds{20},
    std::chrono::milliseconds{40},
    std::chrono::milliseconds{80},
    std::chrono::milliseconds{160},
    std::chrono::milliseconds{320},
    std::chrono::milliseconds{640},
};

// Whether another program held up an attempt, so that another try may pass.
inline bool HeldUp(FileChange change)
{
    return change == FileChange::FileHeld || change == FileChange::TargetHeld;
}
inline bool HeldUp(const WriteOpen& opened)
{
    return opened.refusal == WriteRefusal::InUse;
}

// Makes an attempt, and makes it again while another program holds a file it needs, for as long as
// goOn says the result is still wanted: asked before and after each pause, and after the last try;
// the last result.
template <class Attempt, class GoOn> auto WaitOutHolders(FileAccess& files, Attempt attempt, GoOn goOn)
{
    auto result = attempt();
    for (const std::chrono::milliseconds pause : kHolderPauses) {
        if (!HeldUp(result) || !goOn()) return result;
        files.Pause(pause);
        if (!goOn()) return result;
        result = attempt();
    }
    if (HeldUp(result)) goOn();
    return result;
}

template <class Attempt> auto WaitOutHolders(FileAccess& files, Attempt attempt)
{
    return WaitOutHolders(files, attempt, [] { return true; });
}

}  // namespace quorvane
