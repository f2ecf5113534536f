#include <gtest/gtest.h>

#include <algorithm>

#include "case_name.h"
#include "gui_test.h"
#include "under_wine.h"

namespace quorvane::gui {
namespace {

// The file-open dialog's file name box: a ComboBoxEx32 of this id, with a ComboBox and an Edit inside.
constexpr int kOpenFileNameId = 0x47c;

HWND FileNameEditOf(HWND openDialog)
{
    return DescendantOf(openDialog, kOpenFileNameId, "Edit");
}

class BrowseButton : public GuiTest {
protected:
    // Presses "Browse" and waits for the file-open dialog, which must belong to the program's dialog.
    // It is told by its file name box: its caption is in the system's language.
    HWND OpenDialog()
    {
        app.Click(kBrowseId);
        const std::optional<HWND> open = app.WaitForOtherWindow(
            [](HWND window) { return ClassOf(window) == "#32770" && FileNameEditOf(window) != nullptr; });
        if (!open) {
            ADD_FAILURE() << "no file-open dialog after Browse";
            return nullptr;
        }
        EXPECT_EQ(OwnerOf(*open), app.Dialog());
        return *open;
    }

    // Leaves the file-open dialog by one of its buttons, and waits until it is gone.
    static bool Leave(HWND open, int buttonId)
    {
        ::PostMessageA(::GetDlgItem(open, buttonId), BM_CLICK, 0, 0);
        return WaitFor([&] { return !::IsWindow(open); });
    }
};

struct ChoiceCase {
    const char* name;
    std::string typed;  // in the file-open dialog, which starts in the program's working directory
    bool typedRelative;
    bool exists = true;
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class BrowseChoice : public BrowseButton, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(BrowseChoice, PutsFullPathIntoField)
{
    if (GetParam().typedRelative && !testing::UnderWine()) {
        GTEST_SKIP()
            << "Windows starts the file dialog in the folder chosen last, which it keeps from earlier "
               "runs, rather than in the working folder";
    }
    if (GetParam().exists) WriteBytes(PathOf(GetParam().typed), {0x34, 0x12});
    StartProgram();
    const HWND open = OpenDialog();
    ASSERT_NE(open, nullptr);
    const HWND name = FileNameEditOf(open);
    ASSERT_NE(name, nullptr);
    SetTextOf(name, GetParam().typedRelative ? GetParam().typed : PathOf(GetParam().typed));
    ASSERT_TRUE(Leave(open, IDOK));
    EXPECT_EQ(app.FieldText(), PathOf(GetParam().typed));
    EXPECT_TRUE(app.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Table,
                         BrowseChoice,
                         ::testing::Values(ChoiceCase{"FullPath", "in.bin", false},
                                           ChoiceCase{"NameInStartDirectory", "in.bin", true},
                                           ChoiceCase{"NameOfMissingFile", "new.bin", false, false},
                                           // Longer than a short buffer for the bare name would hold.
                                           ChoiceCase{"LongName", std::string(120, 'L') + ".bin", false}),
                         testing::CaseName{});

// Chosen names that code page 936, the test system's, cannot hold, and a path longer in UTF-8,
// the program's code page, than the 260 bytes an ANSI dialog would give it. Each reaches the field
// as chosen, and converts.
struct UnicodeChoiceCase {
    const char* name;
    std::wstring input;
    std::wstring output;
    std::wstring folder = {};  // made first, for an input inside it
    friend void PrintTo(const UnicodeChoiceCase& c, std::ostream* os) { *os << c.name; }
};

const std::wstring kChinese47(47, L'\u6570');

class BrowseUnicodeChoice : public BrowseButton, public ::testing::WithParamInterface<UnicodeChoiceCase> {};

TEST_P(BrowseUnicodeChoice, ReachesFieldWholeAndConverts)
{
    const std::wstring input = PathOf(GetParam().input);
    if (!GetParam().folder.empty()) {
        ASSERT_TRUE(::CreateDirectoryW(PathOf(GetParam().folder).c_str(), nullptr));
    }
    WriteBytes(input, {0x34, 0x12});
    StartProgram();
    const HWND open = OpenDialog();
    ASSERT_NE(open, nullptr);
    const HWND name = FileNameEditOf(open);
    ASSERT_NE(name, nullptr);
    SetTextOf(name, input);
    ASSERT_TRUE(Leave(open, IDOK));
    EXPECT_EQ(WideTextOf(app.Control(kFileNameId)), input);

    EXPECT_EQ(Change().text, "OK");
    EXPECT_EQ(ReadBytes(PathOf(GetParam().output)), (Bytes{0x41, 0x23}));
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    BrowseUnicodeChoice,
    ::testing::Values(UnicodeChoiceCase{"Camera", L"\U0001F4F7.bin", L"\U0001F4F7chg.bin"},
                      // Two bytes a character in code page 936, three in UTF-8. In two parts: the
                      // Linux file system under Wine takes no name of more than 255 bytes.
                      UnicodeChoiceCase{"NinetyFourChineseCharacters",
                                        kChinese47 + L'\\' + kChinese47 + L".bin",
                                        kChinese47 + L'\\' + kChinese47 + L"chg.bin",
                                        kChinese47}),
    testing::CaseName{});

// Windows shows the Explorer-style dialog only to a program with a hook of its own there; without
// one, later versions put up their newer dialog instead. The hook's dialog is a child of the file
// dialog.
TEST_F(BrowseButton, IsExplorerStyleResizableAndHooked)
{
    StartProgram();
    const HWND open = OpenDialog();
    ASSERT_NE(open, nullptr);
    EXPECT_NE(FileNameEditOf(open), nullptr);
    EXPECT_NE(::GetWindowLongA(open, GWL_STYLE) & WS_THICKFRAME, 0);
    const std::vector<HWND> children = ChildrenOf(open);
    EXPECT_EQ(std::count_if(
                  children.begin(), children.end(), [](HWND child) { return ClassOf(child) == "#32770"; }),
              1);
    ASSERT_TRUE(Leave(open, IDCANCEL));
}

// A file chosen in a deep folder, its path past 260 characters, reaches the field whole.
TEST_F(BrowseButton, PathPastTheOldLimitReachesTheField)
{
    if (testing::UnderWine()) GTEST_SKIP() << "Wine's file dialog crashes on a path much over 260 characters";
    const std::wstring folder = PathOf(std::wstring(150, L'a'));
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    const std::wstring chosen = folder + L'\\' + std::wstring(150, L'b') + L".bin";
    StartProgram();
    const HWND open = OpenDialog();
    ASSERT_NE(open, nullptr);
    const HWND name = FileNameEditOf(open);
    ASSERT_NE(name, nullptr);
    SetTextOf(name, chosen);
    ::PostMessageA(::GetDlgItem(open, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(open); })) << "the file dialog did not take the path";

    EXPECT_EQ(Wide(app.FieldText()), chosen);
}

TEST_F(BrowseButton, CancelLeavesFieldAloneAndShowsNothing)
{
    StartProgram();
    app.SetFieldText(PathOf("typed before.bin"));
    const HWND open = OpenDialog();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(Leave(open, IDCANCEL));
    EXPECT_EQ(app.FieldText(), PathOf("typed before.bin"));
    // A box shown on cancelling would come before the one that answers this click.
    EXPECT_EQ(Change().text, "File open error.");
}

}  // namespace
}  // namespace quorvane::gui
