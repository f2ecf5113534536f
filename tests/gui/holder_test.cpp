#include <gtest/gtest.h>

#include "case_name.h"
#include "gui_test.h"

namespace quorvane::gui {
namespace {

// Large enough that the temporary is there a good while to be found, yet free to make: sparse.
constexpr std::uintmax_t kInputSize = std::uintmax_t{1} << 30;

constexpr std::chrono::milliseconds kConversionPatience{60000};

// This test program plays another program that looks at every new file, as a virus scanner, the
// search indexer or a sync client does: it opens the temporary for reading, sharing reading and
// writing but not deletion, which keeps the temporary from being moved or deleted meanwhile.
class HeldTemporary : public GuiTest {
protected:
    ~HeldTemporary() override
    {
        if (m_held != INVALID_HANDLE_VALUE) ::CloseHandle(m_held);
    }

    // Starts a conversion over an earlier output and holds its temporary once it is there.
    void ConvertAndHoldTheTemporary(DWORD earlierAttributes = FILE_ATTRIBUTE_NORMAL)
    {
        ASSERT_TRUE(MakeSparseFile(PathOf("big.bin"), kInputSize));
        WriteBytes(PathOf("bigchg.bin"), {1, 2, 3});
        ASSERT_TRUE(::SetFileAttributesA(PathOf("bigchg.bin").c_str(), earlierAttributes));
        StartProgram();
        app.SetFieldText(PathOf("big.bin"));
        app.Click(kChangeId);
        m_held = WaitFor(
            [&]() -> HANDLE {
                const std::vector<std::string> temporaries = scratch.Temporaries();
                if (temporaries.empty()) return nullptr;
                const HANDLE held = ::CreateFileA(scratch.PathOf(temporaries.front()).c_str(),
                                                  GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  nullptr,
                                                  OPEN_EXISTING,
                                                  0,
                                                  nullptr);
                return held == INVALID_HANDLE_VALUE ? nullptr : held;
            },
            kConversionPatience);
        if (m_held == nullptr) m_held = INVALID_HANDLE_VALUE;
        ASSERT_NE(m_held, INVALID_HANDLE_VALUE) << "no temporary to hold";
    }

    bool TemporaryIsComplete() const
    {
        return WaitFor(
            [&] {
                LARGE_INTEGER size{};
                return ::GetFileSizeEx(m_held, &size) &&
                    static_cast<std::uintmax_t>(size.QuadPart) == kInputSize;
            },
            kConversionPatience);
    }

    void LetGo()
    {
        ::CloseHandle(m_held);
        m_held = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_held = INVALID_HANDLE_VALUE;
};

TEST_F(HeldTemporary, HolderThatLetsGoSoonIsWaitedOut)
{
    ConvertAndHoldTheTemporary();
    ASSERT_TRUE(TemporaryIsComplete());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    LetGo();

    const std::optional<MessageBoxView> box = app.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "OK");
    WIN32_FILE_ATTRIBUTE_DATA output{};
    ASSERT_TRUE(::GetFileAttributesExA(PathOf("bigchg.bin").c_str(), GetFileExInfoStandard, &output));
    EXPECT_EQ((std::uintmax_t{output.nFileSizeHigh} << 32) | output.nFileSizeLow, kInputSize);
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
}

// Past the wait the earlier output stays, since writing it in place would not wait out this
// holder; the temporary stays too, as long as the holder keeps it from being deleted. It is left
// where the user can see it and delete it, though the earlier output it was to replace is hidden.
TEST_F(HeldTemporary, HolderThatNeverLetsGoLeavesTheEarlierOutput)
{
    constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ConvertAndHoldTheTemporary(kHidden);
    ASSERT_TRUE(TemporaryIsComplete());
    const std::optional<MessageBoxView> box = app.WaitForMessageBox();
    LetGo();

    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "File write error.");
    EXPECT_EQ(ReadBytes(PathOf("bigchg.bin")), (Bytes{1, 2, 3}));
    EXPECT_EQ(::GetFileAttributesA(PathOf("bigchg.bin").c_str()) & kHidden, kHidden);
    const std::vector<std::string> left = scratch.Temporaries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(::GetFileAttributesA(PathOf(left.front()).c_str()) & kHidden, 0u);
}

// A program that looks at the earlier output when "Change" is pressed, as a preview or a sync client
// does after the previous conversion, is waited out like a holder of the temporary: the output is
// then replaced whole, never written in place under the reader's eyes.
struct ReaderCase {
    const char* name;
    DWORD sharing;
    friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }
};

class HeldEarlierOutput : public GuiTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(HeldEarlierOutput, ReaderThatLetsGoSoonIsWaitedOut)
{
    WriteBytes(PathOf("in.bin"), {0x34, 0x12});
    WriteBytes(PathOf("inchg.bin"), {1, 2, 3});
    // A second name for the earlier output tells a replacement from a write in place.
    ASSERT_TRUE(::CreateHardLinkA(PathOf("earlier.bin").c_str(), PathOf("inchg.bin").c_str(), nullptr));
    StartProgram();
    app.SetFieldText(PathOf("in.bin"));
    const HANDLE reader = ::CreateFileA(
        PathOf("inchg.bin").c_str(), GENERIC_READ, GetParam().sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    app.Click(kChangeId);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ::CloseHandle(reader);

    const std::optional<MessageBoxView> box = app.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "OK");
    EXPECT_EQ(ReadBytes(PathOf("inchg.bin")), (Bytes{0x41, 0x23}));
    EXPECT_EQ(ReadBytes(PathOf("earlier.bin")), (Bytes{1, 2, 3})) << "replaced, not written in place";
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table,
                         HeldEarlierOutput,
                         ::testing::Values(ReaderCase{"SharingReading", FILE_SHARE_READ},
                                           ReaderCase{"SharingReadingAndWriting",
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE}),
                         testing::CaseName());

}  // namespace
}  // namespace quorvane::gui
