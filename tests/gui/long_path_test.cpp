#include <gtest/gtest.h>

#include "gui_test.h"
#include "long_path.h"

namespace quorvane::gui {
namespace {

using testing::DeepFolder;
using testing::Extended;
using testing::NamesIn;

// A file in a deep folder, as archives and synced folders make them, converts whether or not long
// paths are turned on, and its output goes beside it.
class LongPath : public GuiTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongPath, ConvertsBesideTheInput)
{
    const DeepFolder deep(PathOf(""), GetParam());
    const std::string input = deep.Path() + "in.bin";
    WriteBytes(Extended(input), {0xCD, 0xAB});
    StartProgram();

    app.SetFieldText(input);
    EXPECT_EQ(Change().text, "OK");
    EXPECT_EQ(ReadBytes(Extended(deep.Path() + "inchg.bin")), (Bytes{0xDA, 0xBC}));
    EXPECT_EQ(NamesIn(deep.Path()), (std::set<std::wstring>{L"in.bin", L"inchg.bin"})) << "nothing else";
}

INSTANTIATE_TEST_SUITE_P(Characters, LongPath, ::testing::Values(300, 1000));

// The mark of a downloaded file sits in a stream named after it, whose path passes 260 characters
// before the file's own does: the result of a file of 250 characters carries it all the same. Wine
// keeps a stream as a file of that name, which stays where the temporary wrote it.
TEST_F(GuiTest, MarkOfALongPathIsCarried)
{
    const std::string mark = "[ZoneTransfer]\r\nZoneId=3\r\n";
    const DeepFolder deep(PathOf(""), 200);
    const std::string name = std::string(250 - deep.Path().size() - 4, 'm');
    const std::string input = deep.Path() + name + ".bin";
    ASSERT_EQ(input.size(), 250u);
    WriteBytes(Extended(input), {0xCD, 0xAB});
    WriteBytes(Extended(input + ":Zone.Identifier"), Bytes(mark.begin(), mark.end()));
    StartProgram();

    app.SetFieldText(input);
    EXPECT_EQ(Change().text, "OK");
    const std::string output = deep.Path() + name + "chg.bin";
    const std::optional<Bytes> carried = ReadBytes(Extended(output + ":Zone.Identifier"));
    const std::string temporary = ".quorvane-" + std::to_string(app.ProcessId()) + "-1.tmp";
    EXPECT_EQ(carried ? carried : ReadBytes(Extended(output + temporary + ":Zone.Identifier")),
              Bytes(mark.begin(), mark.end()));
}

// A device's name names the device wherever it is typed, and the output's name derived from it a
// device too, which there is not: nothing is written, no stream beside the device either.
TEST_F(GuiTest, DeviceNameWritesNothing)
{
    StartProgram();
    app.SetFieldText("NUL");
    EXPECT_EQ(Change().text, "File open error.");
    EXPECT_EQ(TreeOf(Directory()), Tree{});
}

}  // namespace
}  // namespace quorvane::gui
