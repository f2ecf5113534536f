#include "child_process.h"

namespace quorvane::testing {

// What a child printed is told even where it did not start: Wine says there why it could not.
std::string ChildProcess::Account() const
{
    const std::string failure = StartFailure();
    const std::string status = EndStatus();
    const std::string account = !failure.empty() ? "the helper did not start: " + failure
        : status.empty()                         ? "the helper had not ended"
                                                 : "the helper ended with status " + status;
    const std::string output = OutputEnd();
    return account + (output.empty() ? " and printed nothing" : "; the end of what it printed:\n" + output);
}

}  // namespace quorvane::testing
