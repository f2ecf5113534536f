#include "file_access.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace quorvane {
namespace {

using testing::ScratchDir;

TEST(FileAccess, RemoveLeavesADifferentFileAlone)
{
    ScratchDir dir;
    dir.Write("a.bin", {1});
    dir.Write("b.bin", {2});
    auto& files = SystemFileAccess();
    const auto a = files.OpenForReading(dir.PathOf("a.bin"));
    ASSERT_TRUE(a);
    const FileIdentity identityOfA = a->Identity();
    ASSERT_TRUE(a->Close());
    EXPECT_EQ(files.Remove(dir.PathOf("b.bin"), identityOfA), FileChange::Failed);
    EXPECT_TRUE(dir.Exists("b.bin"));
    EXPECT_EQ(files.Remove(dir.PathOf("a.bin"), identityOfA), FileChange::Done);
    EXPECT_FALSE(dir.Exists("a.bin"));
}

// Only a file on a disk is an output: whatever is written to a device is lost or sent elsewhere.
TEST(FileAccess, DeviceIsNoOutput)
{
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    for (const WriteOpening how : {WriteOpening::Alone, WriteOpening::Shared})
        EXPECT_FALSE(SystemFileAccess().OpenForWriting(device, how).file) << static_cast<int>(how);
}

}  // namespace
}  // namespace quorvane
