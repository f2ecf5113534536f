#include "full_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ansi_code_page.h"
#include "ansi_text.h"
#include "case_name.h"
#include "current_folder.h"
#include "scratch_dir.h"

namespace {

using quorvane::testing::CurrentFolder;
using quorvane::testing::ScratchDir;

struct SpellingCase {
    const char* name;
    std::string typed;     // from the current folder, the scratch folder
    std::string resolved;  // inside the scratch folder; empty: the text as typed
    friend void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }
};

class FullPathName : public ::testing::TestWithParam<SpellingCase> {};

// The path Windows opens for the text now, whatever happens to the current folder afterwards.
TEST_P(FullPathName, IsTheFileWindowsOpens)
{
    const SpellingCase& c = GetParam();
    ScratchDir dir;
    const CurrentFolder current(dir.PathOf(""));
    EXPECT_EQ(AfxFullPathName(c.typed), c.resolved.empty() ? c.typed : dir.PathOf(c.resolved));
}

INSTANTIATE_TEST_SUITE_P(Table,
                         FullPathName,
                         ::testing::Values(SpellingCase{"Relative", "in.exe", "in.exe"},
                                           SpellingCase{"TrailingSpace", "in.exe ", "in.exe"},
                                           SpellingCase{"TrailingDots", "in.exe..", "in.exe"},
                                           SpellingCase{"UpAFolder", "sub\\..\\in.exe", "in.exe"},
                                           SpellingCase{"ForwardSlashes", "sub/in.exe", "sub\\in.exe"},
                                           // Taken as it stands: Windows opens it so.
                                           SpellingCase{"Verbatim", "\\\\?\\C:\\x\\in.exe. ", ""}),
                         quorvane::testing::CaseName());

TEST(FullPathName, EmptyTextNamesNothing)
{
    EXPECT_EQ(AfxFullPathName(""), std::nullopt);
}

// A relative path in a folder that the code page cannot name has no full path in it: nothing, rather
// than one with a look-alike that names another folder.
TEST(FullPathName, CurrentFolderTheCodePageLacks)
{
    const std::wstring folderName = L"\u0141\u00F3d\u017A";
    if (ExactAnsiText(folderName, AfxGetAnsiCodePage().codePage)) {
        GTEST_SKIP() << "this system's code page, " << AfxGetAnsiCodePage().codePage << ", holds the name";
    }
    ScratchDir dir;
    const std::filesystem::path folder = std::filesystem::path(dir.PathOf("")) / folderName;
    std::filesystem::create_directory(folder);
    const CurrentFolder current(folder);
    EXPECT_EQ(AfxFullPathName("in.exe"), std::nullopt);
    EXPECT_EQ(AfxFullPathName(dir.PathOf("in.exe")), dir.PathOf("in.exe")) << "a full path needs no folder";
}

}  // namespace
