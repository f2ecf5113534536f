#include <gtest/gtest.h>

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
    void ConvertAndHoldTheTemporary()
    {
        ASSERT_TRUE(MakeSparseFile(PathOf("big.bin"), kInputSize));
        WriteBytes(PathOf("bigchg.bin"), {1, 2, 3});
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
// holder; the temporary stays too, as long as the holder keeps it from being deleted.
TEST_F(HeldTemporary, HolderThatNeverLetsGoLeavesTheEarlierOutput)
{
    ConvertAndHoldTheTemporary();
    ASSERT_TRUE(TemporaryIsComplete());
    const std::optional<MessageBoxView> box = app.WaitForMessageBox();
    LetGo();

    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "File write error.");
    EXPECT_EQ(ReadBytes(PathOf("bigchg.bin")), (Bytes{1, 2, 3}));
    EXPECT_EQ(scratch.Temporaries().size(), 1u);
}

}  // namespace
}  // namespace quorvane::gui
