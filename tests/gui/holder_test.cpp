#include <gtest/gtest.h>

#include "case_name.h"

#include <algorithm>
#include <filesystem>

#include "gui_test.h"
#include "under_wine.h"

namespace quorvane::gui {
namespace {

// Large enough that the temporary is there a good while to be found, yet free to make: sparse.
constexpr std::uintmax_t kInputSize = std::uintmax_t{1} << 30;

constexpr std::chrono::milliseconds kConversionPatience{60000};

// This test program plays another program that looks at every new file, as a virus scanner, the
// search indexer or a sync client does: it opens the temporary as soon as it is there, and holds it.
// While the temporary is written it is due for removal, which the program holds it open for: only a
// program that shares deletion may open it then (none at all on Windows, which opens nothing that
// is due for removal), and such a one keeps it from neither being moved nor removed. Holders of the
// finished temporary, which may meet it between its completion and its move, are waited out as the
// conversion's own tests show.
struct ScannerCase {
    const char* name;
    DWORD sharing;
    bool mayOpen;  // while the temporary is written
    friend void PrintTo(const ScannerCase& c, std::ostream* os) { *os << c.name; }
};

class ScannedTemporary : public GuiTest, public ::testing::WithParamInterface<ScannerCase> {
protected:
    ~ScannedTemporary() override
    {
        if (m_held != INVALID_HANDLE_VALUE) ::CloseHandle(m_held);
    }

    HANDLE m_held = INVALID_HANDLE_VALUE;
};

TEST_P(ScannedTemporary, HoldsNothingUp)
{
    const ScannerCase& c = GetParam();
    if (!testing::UnderWine()) GTEST_SKIP() << testing::kTemporaryUnseenOnWindows;
    ASSERT_TRUE(MakeSparseFile(PathOf("big.bin"), kInputSize));
    WriteBytes(PathOf("bigchg.bin"), {1, 2, 3});
    StartProgram();
    app.SetFieldText(PathOf("big.bin"));
    app.Click(kChangeId);
    // Looked at once, while the temporary is surely still being written: half of it is still to come.
    bool lookedAt = false;
    const bool answered = WaitFor(
        [&] {
            const std::vector<std::string> temporaries = scratch.Temporaries();
            std::error_code ignored;
            const std::uintmax_t written = temporaries.empty()
                ? 0
                : std::filesystem::file_size(scratch.PathOf(temporaries.front()), ignored);
            if (!lookedAt && written > 0 && written < kInputSize / 2) {
                lookedAt = true;
                m_held = ::CreateFileA(scratch.PathOf(temporaries.front()).c_str(),
                                       GENERIC_READ,
                                       c.sharing,
                                       nullptr,
                                       OPEN_EXISTING,
                                       0,
                                       nullptr);
            }
            const std::vector<HWND> windows = TopLevelWindowsOf(app.ProcessId());
            return std::any_of(windows.begin(), windows.end(), IsMessageBox);
        },
        kConversionPatience);
    ASSERT_TRUE(answered) << "no message box after Change";
    const std::optional<MessageBoxView> box = app.WaitForMessageBox();

    ASSERT_TRUE(box);
    EXPECT_TRUE(lookedAt) << "the temporary was never there to be looked at while it was written";
    if (!c.mayOpen) {
        EXPECT_EQ(m_held, INVALID_HANDLE_VALUE) << "opened while it was written";
    }
    EXPECT_EQ(box->text, "OK");
    WIN32_FILE_ATTRIBUTE_DATA output{};
    ASSERT_TRUE(::GetFileAttributesExA(PathOf("bigchg.bin").c_str(), GetFileExInfoStandard, &output));
    EXPECT_EQ((std::uintmax_t{output.nFileSizeHigh} << 32) | output.nFileSizeLow, kInputSize);
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ScannedTemporary,
    ::testing::Values(ScannerCase{"SharingReadingAndWriting", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
                      ScannerCase{
                          "SharingEverything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true}),
    testing::CaseName());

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
