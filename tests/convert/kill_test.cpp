#include <gtest/gtest.h>

#include "case_name.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "child_process.h"
#include "scratch_dir.h"
#include "under_wine.h"
#include "word_rotation.h"

namespace quorvane {
namespace {

using testing::Bytes;
using testing::ChildProcess;
using testing::ScratchDir;

// Only there to end a hung wait; no test depends on how fast anything is.
constexpr std::chrono::seconds kLimit{60};
// Eight blocks, each written after this pause: the conversion takes long enough to be caught.
constexpr std::size_t kInputSize = 8 * kConversionBlockSize;
constexpr auto kPausePerWrite = std::chrono::milliseconds(200);

// Windows removes the temporary, which is due for removal until it is complete, however its program
// ends; elsewhere it stays behind, named so that it can be told. It is due for removal only once the
// input's mark of origin is written to it, a moment after its creation: killed within that moment,
// it stays behind on Windows too. So a kill here comes after a block at least is written.
#ifdef _WIN32
constexpr std::size_t kTemporariesAfterAKill = 0;
bool TemporaryWatchable()
{
    return testing::UnderWine();
}
#else
constexpr std::size_t kTemporariesAfterAKill = 1;
bool TemporaryWatchable()
{
    return true;
}
#endif

// How far the conversion has got when it is killed, told by the size of its temporary.
struct KillCase {
    const char* name;
    std::uintmax_t temporaryAtLeast;
    bool earlierOutput;
    friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }
};

class KilledMidConversion : public ::testing::TestWithParam<KillCase> {};

// Ended at any moment, the output's name holds its earlier content or nothing, never a part of the
// result, and the input is unchanged.
TEST_P(KilledMidConversion, LeavesTheOutputsNameAsItWas)
{
    const KillCase& c = GetParam();
    if (!TemporaryWatchable()) GTEST_SKIP() << testing::kTemporaryUnseenOnWindows;
    ScratchDir dir;
    const Bytes input(kInputSize, 0x35);
    dir.Write("in.bin", input);
    if (c.earlierOutput) dir.Write("inchg.bin", {1, 2, 3});

    ChildProcess converter(QUORVANE_SLOW_CONVERSION_HELPER,
                           {dir.PathOf("in.bin"), std::to_string(kPausePerWrite.count())});
    ASSERT_TRUE(converter.Started()) << converter.Account();
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    const auto reached = [&] {
        const std::vector<std::string> temporaries = dir.Temporaries();
        std::error_code ignored;
        return temporaries.size() == 1 &&
            std::filesystem::file_size(dir.PathOf(temporaries.front()), ignored) >= c.temporaryAtLeast;
    };
    while (!reached() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(reached()) << "the conversion never got that far; " << converter.Account();
    converter.Kill();

    if (c.earlierOutput) {
        EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{1, 2, 3}));
    } else {
        EXPECT_FALSE(dir.Exists("inchg.bin"));
    }
    EXPECT_EQ(dir.Read("in.bin"), input);
    EXPECT_EQ(dir.Temporaries().size(), kTemporariesAfterAKill);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         KilledMidConversion,
                         ::testing::Values(KillCase{"AtTheFirstBlock", 1, true},
                                           KillCase{"HalfWay", kInputSize / 2, true},
                                           KillCase{"HalfWayWithoutEarlierOutput", kInputSize / 2, false}),
                         testing::CaseName());

}  // namespace
}  // namespace quorvane
