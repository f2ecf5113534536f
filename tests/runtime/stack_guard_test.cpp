#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "child_process.h"
#include "scratch_dir.h"

namespace quorvane {
namespace {

using testing::ChildProcess;
using testing::ScratchDir;

// Only there to end a hung child; no test depends on how fast anything is.
constexpr std::chrono::milliseconds kChildLimit{60000};

// Runs the helper to its end: its exit code (-1 if it did not end), and what became of it.
struct HelperRun {
    int exitCode;
    std::string account;
};

HelperRun RunHelper(const std::vector<std::string>& arguments)
{
    ChildProcess helper(QUORVANE_STACK_GUARD_HELPER, arguments);
    const int exitCode = helper.Wait(kChildLimit).value_or(-1);
    return {exitCode, helper.Account()};
}

struct OverrunCase {
    const char* name;
    const char* job;
    int bytes;
    bool overruns;
    friend void PrintTo(const OverrunCase& c, std::ostream* os) { *os << c.name; }
};

class Overrun : public ::testing::TestWithParam<OverrunCase> {};

// A write past the end of a buffer ends the program at once; one that fits changes nothing.
TEST_P(Overrun, EndsTheProgramExactlyWhenTheBufferIsOverrun)
{
    const OverrunCase& c = GetParam();
    // The run-time library stops the program with a trap instruction.
    const int expected = c.overruns ? static_cast<int>(STATUS_ILLEGAL_INSTRUCTION) : 0;
    const HelperRun run = RunHelper({c.job, std::to_string(c.bytes)});
    EXPECT_EQ(run.exitCode, expected) << run.account;
}

INSTANTIATE_TEST_SUITE_P(Table,
                         Overrun,
                         ::testing::Values(OverrunCase{"StackBufferFilled", "local", 16, false},
                                           OverrunCase{"StackBufferOverrun", "local", 64, true},
                                           OverrunCase{"StaticBufferCopiedInto", "static", 16, false},
                                           OverrunCase{"StaticBufferOverrunByMemcpy", "static", 17, true}),
                         testing::CaseName{});

// The guard is a secret of each process: never zero, and another value in the next one.
TEST(StackGuard, DiffersFromProcessToProcess)
{
    ScratchDir dir;
    for (const char* name : {"first", "second"}) {
        const HelperRun run = RunHelper({"guard", dir.PathOf(name)});
        ASSERT_EQ(run.exitCode, 0) << run.account;
    }
    const auto first = dir.Read("first");
    const auto second = dir.Read("second");
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_NE(*first, testing::Bytes{'0'});
    EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace quorvane
