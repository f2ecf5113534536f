#include <gtest/gtest.h>

#include "case_name.h"
#include "gui_test.h"

#include <filesystem>

namespace quorvane::gui {
namespace {

// Large enough that the conversion takes a good while, yet free to make: the file is sparse.
constexpr std::uintmax_t kInputSize = std::uintmax_t{1} << 30;

// How far the conversion has got when the program is ended, told by the size of its temporary.
struct KillCase {
    const char* name;
    std::uintmax_t temporaryAtLeast;
    friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }
};

class KilledWhileConverting : public GuiTest, public ::testing::WithParamInterface<KillCase> {};

// A long conversion makes the dialog stop responding, and ending the program is then what users do.
// The output's name must still hold its earlier content and the input be unchanged.
TEST_P(KilledWhileConverting, LeavesTheEarlierOutput)
{
    ASSERT_TRUE(MakeSparseFile(PathOf("big.bin"), kInputSize));
    WriteBytes(PathOf("bigchg.bin"), {1, 2, 3});
    StartProgram();
    app.SetFieldText(PathOf("big.bin"));
    app.Click(kChangeId);

    const auto temporarySize = [&]() -> std::optional<std::uintmax_t> {
        const std::vector<std::string> temporaries = scratch.Temporaries();
        std::error_code ignored;
        const std::uintmax_t size = temporaries.empty()
            ? 0
            : std::filesystem::file_size(scratch.PathOf(temporaries.front()), ignored);
        if (temporaries.empty() || size < GetParam().temporaryAtLeast) return std::nullopt;
        return size;
    };
    const std::optional<std::uintmax_t> reached = WaitFor(temporarySize, std::chrono::seconds(60));
    ASSERT_TRUE(reached) << "the conversion never got that far";
    app.Kill();

    EXPECT_EQ(ReadBytes(PathOf("bigchg.bin")), (Bytes{1, 2, 3}));
    EXPECT_EQ(std::filesystem::file_size(PathOf("big.bin")), kInputSize);
    ASSERT_EQ(scratch.Temporaries().size(), 1u);
    EXPECT_LT(std::filesystem::file_size(scratch.PathOf(scratch.Temporaries().front())), kInputSize)
        << "the conversion had already ended";
}

INSTANTIATE_TEST_SUITE_P(Table,
                         KilledWhileConverting,
                         ::testing::Values(KillCase{"SoonAfterTheStart", 1},
                                           KillCase{"WellUnderWay", kInputSize / 4}),
                         testing::CaseName());

}  // namespace
}  // namespace quorvane::gui
