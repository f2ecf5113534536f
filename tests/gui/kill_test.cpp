#include <gtest/gtest.h>

#include "case_name.h"
#include "gui_test.h"
#include "under_wine.h"

#include <filesystem>

namespace quorvane::gui {
namespace {

// Large enough that the conversion takes a good while, yet free to make: the file is sparse.
constexpr std::uintmax_t kInputSize = std::uintmax_t{1} << 30;

// How far the conversion has got when the program is ended, told by the size of its temporary.
struct KillCase {
    const char* name;
    std::uintmax_t temporaryAtLeast;
    bool earlierOutput;
    friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }
};

class KilledWhileConverting : public GuiTest, public ::testing::WithParamInterface<KillCase> {};

// Ending the program from the Task Manager is what users do with a conversion that takes too long.
// The output's name must still hold its earlier content, or nothing, and the input be unchanged; the
// incomplete temporary, gigabytes perhaps, goes with the program.
TEST_P(KilledWhileConverting, LeavesTheEarlierOutputAndNoTemporary)
{
    const KillCase& c = GetParam();
    if (!testing::UnderWine()) GTEST_SKIP() << testing::kTemporaryUnseenOnWindows;
    ASSERT_TRUE(ConvertUntilTheTemporaryHolds(kInputSize, c.earlierOutput, c.temporaryAtLeast))
        << "the conversion never got that far";
    app.Kill();

    EXPECT_EQ(ReadBytes(PathOf("bigchg.bin")),
              c.earlierOutput ? std::optional(Bytes{1, 2, 3}) : std::nullopt);
    EXPECT_EQ(std::filesystem::file_size(PathOf("big.bin")), kInputSize);
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table,
                         KilledWhileConverting,
                         ::testing::Values(KillCase{"SoonAfterTheStart", 1, true},
                                           KillCase{"AtAQuarter", kInputSize / 4, true},
                                           KillCase{"AtAQuarterWithoutEarlierOutput", kInputSize / 4, false}),
                         testing::CaseName());

}  // namespace
}  // namespace quorvane::gui
