#include "module_names.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace {

struct ModuleCase {
    const char* name;
    std::wstring path;
    std::wstring title;
    std::wstring helpFilePath;
    friend void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name; }
};

class ModuleNames : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleNames, TitleIsFileNameWithoutExtension)
{
    const ::ModuleNames names = ModuleNamesFromPath(GetParam().path);
    EXPECT_EQ(names.title, GetParam().title);
    EXPECT_EQ(names.helpFilePath, GetParam().helpFilePath);
}

// Chinese characters fill three bytes each in UTF-8: 200 of them are far beyond a buffer of 260.
const std::wstring kLongChineseFolder = L"C:\\" + std::wstring(100, L'\u6570') + L"\\";
const std::wstring kLongChineseName(100, L'\u636E');

INSTANTIATE_TEST_SUITE_P(
    Table,
    ModuleNames,
    ::testing::Values(
        ModuleCase{"Plain", L"C:\\apps\\quorvane.exe", L"quorvane", L"C:\\apps\\quorvane.HLP"},
        ModuleCase{"Renamed", L"C:\\apps\\Tool.exe", L"Tool", L"C:\\apps\\Tool.HLP"},
        ModuleCase{"LastDotStartsExtension", L"C:\\apps\\a.b.exe", L"a.b", L"C:\\apps\\a.b.HLP"},
        ModuleCase{"DotInDirectoryIsNoExtension", L"C:\\my.apps\\tool", L"tool", L"C:\\my.apps\\tool.HLP"},
        ModuleCase{"ForwardSlashSeparates", L"C:/apps/x.exe", L"x", L"C:/apps/x.HLP"},
        ModuleCase{"LongChinesePathIsWhole",
                   kLongChineseFolder + kLongChineseName + L".exe",
                   kLongChineseName,
                   kLongChineseFolder + kLongChineseName + L".HLP"}),
    quorvane::testing::CaseName());

}  // namespace
