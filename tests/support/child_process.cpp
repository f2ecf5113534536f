#include "child_process.h"

namespace quorvane::testing {

std::string ChildProcess::Account() const
{
    if (const std::string failure = StartFailure(); !failure.empty()) {
        return "the helper did not start: " + failure;
    }
    const std::string status = EndStatus();
    std::string account =
        status.empty() ? "the helper had not ended" : "the helper ended with status " + status;
    const std::string output = OutputEnd();
    return account + (output.empty() ? " and printed nothing" : "; the end of what it printed:\n" + output);
}

}  // namespace quorvane::testing
