#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "child_process.h"

namespace {

using quorvane::testing::ChildProcess;

// Only there to end a hung child; no test depends on how fast anything is.
constexpr std::chrono::milliseconds kChildLimit{60000};

// The helper's exit codes.
constexpr int kLoaded = 0;
constexpr int kNotFound = 1;

// A DLL lying beside the program, as anything may in a Downloads folder, is not loaded by its bare
// name once the search is restricted. Unrestricted, the same helper does load it: so it is the
// restriction that keeps it out, not a probe that could not load anyway. In a process of its own,
// since the restriction lasts for the whole process.
struct DllSearchCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    friend void PrintTo(const DllSearchCase& c, std::ostream* os) { *os << c.name; }
};

class DllSearch : public ::testing::TestWithParam<DllSearchCase> {};

TEST_P(DllSearch, ProbeBesideTheProgramLoadsOnlyUnrestricted)
{
    const DllSearchCase& c = GetParam();
    ChildProcess helper(QUORVANE_DLL_SEARCH_HELPER, c.arguments);
    ASSERT_TRUE(helper.Started()) << helper.Account();
    EXPECT_EQ(helper.Wait(kChildLimit), c.exitCode) << helper.Account();
}

INSTANTIATE_TEST_SUITE_P(Table,
                         DllSearch,
                         ::testing::Values(DllSearchCase{"Restricted", {}, kNotFound},
                                           DllSearchCase{"Unrestricted", {"unrestricted"}, kLoaded}),
                         quorvane::testing::CaseName());

}  // namespace
