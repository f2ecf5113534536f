#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::testing {

// A helper program of the tests running as another process: it shares no memory, no file
// positions and no locks with the test. Every wait on it is bounded. What it prints goes to a file
// of its own, so that a test that fails because of it can say why.
class ChildProcess {
public:
    // Starts the program of that file name from this test program's own folder.
    ChildProcess(const std::string& programName, const std::vector<std::string>& arguments);
    ~ChildProcess();  // a child still running is killed
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const;
    // For a failure message: why the child did not start (the system's error), or how it ended and
    // the end of what it printed.
    std::string Account() const;
    // The exit code, or nothing if the child has not ended within the limit; it is then killed.
    std::optional<int> Wait(std::chrono::milliseconds limit);
    // Ends the child at once, as a user ending a program that does not respond would, and waits
    // until it is gone.
    void Kill();

private:
    // Each system's own words for the three parts of the account; empty where there is nothing to say.
    std::string StartFailure() const;
    std::string EndStatus() const;
    std::string OutputEnd() const;

    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace quorvane::testing
