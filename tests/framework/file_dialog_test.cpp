#include "file_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"

namespace {

struct FlagsCase {
    const char* name;
    DWORD callerFlags;
    friend void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }
};

class FileDialogFlags : public ::testing::TestWithParam<FlagsCase> {};

// The hook is what keeps Windows from swapping in its newer dialog, which Wine never does: only
// the structure shows it here.
TEST_P(FileDialogFlags, CallersFlagsGainHookExplorerAndSizing)
{
    const CFileDialog dialog(GetParam().callerFlags, "File(*.*)|*.*||", nullptr);
    EXPECT_EQ(dialog.m_ofn.Flags, GetParam().callerFlags | OFN_ENABLEHOOK | OFN_ENABLESIZING | OFN_EXPLORER);
    EXPECT_NE(dialog.m_ofn.lpfnHook, nullptr);
    EXPECT_EQ(dialog.m_ofn.lpTemplateName, nullptr);
    EXPECT_EQ(dialog.m_ofn.lStructSize, sizeof(OPENFILENAMEW));
}

INSTANTIATE_TEST_SUITE_P(Table,
                         FileDialogFlags,
                         ::testing::Values(FlagsCase{"None", 0},
                                           FlagsCase{"Programs", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT},
                                           FlagsCase{"AlreadyExplorer", OFN_EXPLORER | OFN_FILEMUSTEXIST}),
                         quorvane::testing::CaseName());

struct FilterCase {
    const char* name;
    const char* filter;
    std::wstring system;  // up to and including its final empty entry
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class FileDialogFilter936 : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileDialogFilter936, BarsBecomeZeroBytes)
{
    // The test runner starts Windows programs under code page 936, where 0x81 0x7C is one character.
    ASSERT_EQ(::GetACP(), 936u);
    const CFileDialog dialog(0, GetParam().filter, nullptr);
    ASSERT_NE(dialog.m_ofn.lpstrFilter, nullptr);
    EXPECT_EQ(std::wstring(dialog.m_ofn.lpstrFilter, GetParam().system.size()), GetParam().system);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Table,
    FileDialogFilter936,
    ::testing::Values(FilterCase{"OneEntry", "File(*.*)|*.*||", L"File(*.*)\0*.*\0\0"s},
                      FilterCase{"TwoEntries", "Text|*.txt|All|*.*||", L"Text\0*.txt\0All\0*.*\0\0"s},
                      // 0x81 0x7C is U+4E85 in code page 936.
                      FilterCase{"SecondByteBarIsNoSeparator", "\x81|(*.*)|*.*||", L"\u4E85(*.*)\0*.*\0\0"s}),
    quorvane::testing::CaseName());

}  // namespace
