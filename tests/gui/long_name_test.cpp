#include <gtest/gtest.h>

#include "gui_test.h"
#include "linux_side.h"

namespace quorvane::gui {
namespace {

// No name in a folder may pass 255 characters, whatever the path's length. In a drive's root folder
// a temporary's usual name (the output's, then ".quorvane-PID-1.tmp") can pass that while its path
// stays within 259: the system refuses it, though not for its path's length, and the short name
// must serve all the same, so that the earlier output is replaced rather than written in place.
TEST_F(GuiTest, TemporaryNameOverTheNameLimitTakesTheShortForm)
{
    const RootFolderDrive drive(Directory());
    ASSERT_EQ(drive.Failure(), "");
    if (!drive.Root()) GTEST_SKIP() << drive.Unavailable();
    const std::string root = *drive.Root();
    StartProgram();

    const std::string usualSuffix = ".quorvane-" + std::to_string(app.ProcessId()) + "-1.tmp";
    const std::string base(256 - usualSuffix.size() - std::string("chg.bin").size(), 'n');
    const std::string output = root + base + "chg.bin";
    ASSERT_EQ((output + usualSuffix).size(), 259u) << "the usual temporary's path, within the limit";
    WriteBytes(root + base + ".bin", {0xCD, 0xAB});
    WriteBytes(output, {9, 9});
    // A second name for the earlier output tells a replacement from a write in place.
    ASSERT_TRUE(::CreateHardLinkA(PathOf("earlier.bin").c_str(), output.c_str(), nullptr));

    app.SetFieldText(root + base + ".bin");
    EXPECT_EQ(Change().text, "OK");
    EXPECT_EQ(ReadBytes(output), (Bytes{0xDA, 0xBC}));
    EXPECT_EQ(ReadBytes(PathOf("earlier.bin")), (Bytes{9, 9})) << "replaced, not written in place";
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvane::gui
