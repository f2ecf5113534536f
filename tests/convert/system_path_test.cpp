#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include "case_name.h"

#include <string>

#include "system_path_win32.h"

namespace quorvane {
namespace {

// A name of that many characters, so that a path reaches a given length.
std::string Name(std::size_t length)
{
    return std::string(length, 'a');
}
std::wstring Wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// The exact text that Windows is handed for a path: the plain form while it fits 259 characters,
// the terminating zero aside, which every Windows opens whether or not long paths are turned on;
// past that the \\?\ form of the same full path, of UNC paths too. Nothing here needs to exist.
struct TextCase {
    const char* name;
    std::string path;
    std::wstring stream;
    std::string expected;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class SystemPathText : public ::testing::TestWithParam<TextCase> {};

TEST_P(SystemPathText, IsWhatWindowsOpensForIt)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(SystemPath(c.path, c.stream), Wide(c.expected));
}

const std::wstring kMark = L":Zone.Identifier";  // 16 characters
// "C:\" and a name: 3 characters more than the name.
const std::string k259 = "C:\\" + Name(256);
const std::string k260 = "C:\\" + Name(257);
const std::string k261 = "C:\\" + Name(258);
const std::string kLongUnc = "\\\\server\\share\\" + Name(250);
const std::string kLongFolder = "C:\\" + Name(200) + "\\" + Name(100);

INSTANTIATE_TEST_SUITE_P(
    Table,
    SystemPathText,
    ::testing::Values(
        TextCase{"Plain259", k259, L"", k259},
        TextCase{"Plain260", k260, L"", "\\\\?\\" + k260},
        TextCase{"Plain261", k261, L"", "\\\\?\\" + k261},
        TextCase{"StreamWithin259", "C:\\" + Name(240), kMark, "C:\\" + Name(240) + ":Zone.Identifier"},
        TextCase{"StreamPast259", "C:\\" + Name(241), kMark, "\\\\?\\C:\\" + Name(241) + ":Zone.Identifier"},
        TextCase{"StreamAfterA259Path", k259, kMark, "\\\\?\\" + k259 + ":Zone.Identifier"},
        TextCase{"VerbatimAsItStands", "\\\\?\\C:\\a\\..\\b.", L"", "\\\\?\\C:\\a\\..\\b."},
        TextCase{"VerbatimWithStream", "\\\\?\\C:\\b", kMark, "\\\\?\\C:\\b:Zone.Identifier"},
        TextCase{"VerbatimForwardSlashes", "//?/C:/a/b", L"", "\\\\?\\C:\\a\\b"},
        TextCase{"LongVerbatimForwardSlashes", "//?/" + kLongFolder, L"", "\\\\?\\" + kLongFolder},
        TextCase{"Device", "\\\\.\\C:\\a", L"", "\\\\.\\C:\\a"},
        TextCase{"LongDevice", "\\\\.\\" + kLongFolder, L"", "\\\\?\\" + kLongFolder},
        TextCase{"DeviceForwardSlashes", "//./C:/a", L"", "\\\\.\\C:\\a"},
        TextCase{"Unc", "\\\\server\\share\\a", L"", "\\\\server\\share\\a"},
        TextCase{"LongUnc", kLongUnc, L"", "\\\\?\\UNC\\server\\share\\" + Name(250)},
        TextCase{"VerbatimUnc", "\\\\?\\UNC\\server\\share\\a", L"", "\\\\?\\UNC\\server\\share\\a"},
        TextCase{"TrailingDotsAndSpaces", "C:\\a\\in.exe. ", kMark, "C:\\a\\in.exe:Zone.Identifier"},
        TextCase{"UpAFolder", "C:\\a\\b\\..\\in.exe", L"", "C:\\a\\in.exe"}),
    testing::CaseName());

// A colon in the last part names a stream of a file, not a file: no text at all, so that nothing
// is opened or made. The drive's colon and the \\?\ form's own do not count.
TEST(SystemPath, StreamIsNoFile)
{
    for (const char* path :
         {"C:\\a\\in:s", "C:\\a\\in.exe::$DATA", "C:\\a\\in.exe:s:$DATA", "\\\\?\\C:\\a\\in.exe:s"}) {
        EXPECT_EQ(SystemPath(path), std::nullopt) << path;
    }
    EXPECT_EQ(SystemPath("\\\\?\\C:\\a"), L"\\\\?\\C:\\a");
    EXPECT_EQ(SystemPath("\\\\.\\C:"), L"\\\\.\\C:");
}

}  // namespace
}  // namespace quorvane
