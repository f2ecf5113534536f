#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch_dir.h"
#include "word_rotation.h"

namespace quorvane {
namespace {

using testing::Bytes;
using testing::ScratchDir;

// Another program holding a file open for reading: an editor or a backup tool that shares nothing,
// or a viewer that lets others read and write it meanwhile.
class HeldFile {
public:
    HeldFile(const std::string& path, DWORD sharing)
        : m_handle(CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~HeldFile() { CloseHandle(m_handle); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

TEST(Win32FileAccess, FileHeldWithoutSharingDoesNotOpen)
{
    ScratchDir dir;
    dir.Write("in.bin", {1, 2});
    dir.Write("inchg.bin", {5, 5, 5});
    {
        const HeldFile input(dir.PathOf("in.bin"), 0);
        ASSERT_TRUE(input.Held());
        EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, SystemFileAccess()), ConversionOutcome::OpenFailed);
    }
    {
        const HeldFile output(dir.PathOf("inchg.bin"), 0);
        ASSERT_TRUE(output.Held());
        EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, SystemFileAccess()), ConversionOutcome::OpenFailed);
    }
    EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{5, 5, 5}));
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
}

// Windows will not replace a file that another program has open, so a viewer showing the earlier
// result would make every conversion fail; the output is written where it is instead.
TEST(Win32FileAccess, OutputHeldByAViewerIsRewrittenInPlace)
{
    ScratchDir dir;
    dir.Write("in.bin", {0x34, 0x12, 0xCD, 0xAB});
    dir.Write("inchg.bin", Bytes(100, 5));
    {
        const HeldFile viewer(dir.PathOf("inchg.bin"), FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(viewer.Held());
        EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, SystemFileAccess()), ConversionOutcome::Converted);
    }
    EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{0x41, 0x23, 0xDA, 0xBC}));
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
}

// A device reads like a file; NUL reads as empty, though the system cannot describe it as a file.
TEST(Win32FileAccess, DeviceIsAnInput)
{
    ScratchDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.PathOf(""));
    const ConversionOutcome outcome = ConvertFile("NUL", {}, SystemFileAccess());
    std::filesystem::current_path(previous);

    EXPECT_EQ(outcome, ConversionOutcome::Converted);
    EXPECT_EQ(dir.Read("NULchg"), Bytes{});
}

// While converting, other programs may read both files, as they could with the C runtime's streams.
TEST(Win32FileAccess, OpenFilesStayReadableByOthers)
{
    ScratchDir dir;
    dir.Write("in.bin", {0x34, 0x12});
    auto& files = SystemFileAccess();
    const auto input = files.OpenForReading(dir.PathOf("in.bin"));
    const auto output = files.OpenForWriting(dir.PathOf("out.bin"), WriteOpening::Shared).file;
    ASSERT_TRUE(input && output);
    for (const char* name : {"in.bin", "out.bin"}) {
        const HANDLE other = CreateFileA(dir.PathOf(name).c_str(),
                                         GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr,
                                         OPEN_EXISTING,
                                         0,
                                         nullptr);
        EXPECT_NE(other, INVALID_HANDLE_VALUE) << name;
        CloseHandle(other);
    }
    EXPECT_TRUE(input->Close());
    EXPECT_TRUE(output->Close());
}

TEST(Win32FileAccess, RemoveLeavesADifferentFileAlone)
{
    ScratchDir dir;
    dir.Write("a.bin", {1});
    dir.Write("b.bin", {2});
    auto& files = SystemFileAccess();
    const auto a = files.OpenForReading(dir.PathOf("a.bin"));
    ASSERT_TRUE(a);
    const FileIdentity identityOfA = a->Identity();
    ASSERT_TRUE(a->Close());
    EXPECT_FALSE(files.Remove(dir.PathOf("b.bin"), identityOfA));
    EXPECT_TRUE(dir.Exists("b.bin"));
    EXPECT_TRUE(files.Remove(dir.PathOf("a.bin"), identityOfA));
    EXPECT_FALSE(dir.Exists("a.bin"));
}

}  // namespace
}  // namespace quorvane
