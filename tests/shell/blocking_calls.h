#pragma once

#include <string>
#include <vector>

namespace quorvane::testing {

// Stand-ins, for as long as the object lives, for the Windows calls by which a conversion reads,
// writes, creates and moves, and for the cancel by which a stop ends a blocked call. One call of a
// chosen name blocks as on a share that stalls, until a cancel reaches it (it then fails as
// cancelled) or the test lets it go on. Calls are named by what they do and to which file:
// "read in.bin" (the input's second read: the first goes through, so the conversion is under way),
// "write temporary", "write inchg.bin", "create temporary", "move".
class BlockingCalls {
public:
    BlockingCalls();
    ~BlockingCalls();
    BlockingCalls(const BlockingCalls&) = delete;
    BlockingCalls& operator=(const BlockingCalls&) = delete;

    // The call to block the first time it is made. Held, it first waits for Begin without being
    // blocked yet, so that a cancel meanwhile reaches nothing, as one that comes just before it.
    void Block(const std::string& call, bool held = false) const;
    // Until the call has reached its hold, or is blocked; false if it never does.
    bool WaitUntilHeld() const;
    bool WaitUntilBlocked() const;
    void Begin() const;
    // Lets the blocked call go on to the system, uncancelled.
    void Release() const;
    // What each cancel reached, in turn: a call's name, or "nothing".
    std::vector<std::string> Cancels() const;
};

}  // namespace quorvane::testing
