#include <gtest/gtest.h>

#include "case_name.h"
#include "gui_test.h"

namespace quorvane::gui {
namespace {

const Bytes kInput{0xCD, 0xAB, 0x34, 0x12};
const Bytes kConverted{0xDA, 0xBC, 0x41, 0x23};

// Names that code page 936, the test system's, cannot hold, typed into the field. The program runs
// under UTF-8 as its manifest asks, so each converts beside its input. Some have a look-alike that
// best fit would turn them into: a file of that name is there too, and must be left alone.
struct UnicodeNameCase {
    const char* name;
    std::wstring input;
    std::wstring output;
    std::wstring lookAlikeFolder = {};  // holds the look-alike's input; empty if there is none
    std::wstring lookAlikeOutput = {};
    friend void PrintTo(const UnicodeNameCase& c, std::ostream* os) { *os << c.name; }
};

class UnicodeName : public GuiTest, public ::testing::WithParamInterface<UnicodeNameCase> {};

TEST_P(UnicodeName, TypedConvertsBesideItsInput)
{
    const UnicodeNameCase& c = GetParam();
    WriteBytes(PathOf(c.input), kInput);
    if (!c.lookAlikeFolder.empty()) {
        ASSERT_TRUE(::CreateDirectoryW(PathOf(c.lookAlikeFolder).c_str(), nullptr));
        WriteBytes(PathOf(c.lookAlikeFolder + L"\\b.bin"), {1, 2});
    }
    StartProgram();
    // Where the code page is not UTF-8 (Windows before 10 1903) only a Unicode field keeps such a
    // name as typed, for the program to refuse it rather than take a look-alike.
    EXPECT_TRUE(::IsWindowUnicode(app.Dialog()));
    EXPECT_TRUE(::IsWindowUnicode(app.Control(kFileNameId)));
    SetTextOf(app.Control(kFileNameId), PathOf(c.input));

    EXPECT_EQ(Change().text, "OK");
    EXPECT_EQ(ReadBytes(PathOf(c.output)), kConverted);
    EXPECT_EQ(ReadBytes(PathOf(c.input)), kInput);
    if (!c.lookAlikeOutput.empty()) {
        EXPECT_EQ(ReadBytes(PathOf(c.lookAlikeOutput)), std::nullopt);
    }
    EXPECT_EQ(WideTextOf(app.Control(kFileNameId)), PathOf(c.input));
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    UnicodeName,
    ::testing::Values(
        UnicodeNameCase{"Camera", L"\U0001F4F7.bin", L"\U0001F4F7chg.bin"},
        // The last byte of U+6570 in UTF-8, 0xB0, is a lead byte in code page 936:
        // taken for one, it would swallow the dot.
        UnicodeNameCase{"ChineseBeforeTheDot", L"\u6570.bin", L"\u6570chg.bin"},
        UnicodeNameCase{"Polish", L"\u0141\u00F3d\u017A.bin", L"\u0141\u00F3d\u017Achg.bin"},
        // Best fit in code page 932 makes the yen sign a backslash.
        UnicodeNameCase{"YenSign", L"a\u00A5b.bin", L"a\u00A5bchg.bin", L"a", L"a\\bchg.bin"},
        // And in 1252 the fullwidth solidus and full stop a slash and a dot.
        UnicodeNameCase{
            "FullwidthSolidus", L"a\uFF0Fb\uFF0Ebin", L"a\uFF0Fb\uFF0Ebinchg", L"a", L"a\\bchg.bin"}),
    testing::CaseName());

// Half of a surrogate pair has no form in UTF-8. Converted with replacement it would become U+FFFD,
// the name of another file that is there: it is refused instead, and that file is left alone.
using LoneSurrogate = GuiTest;

TEST_F(LoneSurrogate, IsRefusedNotTakenForTheReplacementCharacter)
{
    WriteBytes(PathOf(L"a\uFFFD.bin"), kInput);
    StartProgram();
    SetTextOf(app.Control(kFileNameId), PathOf(L"a\xD800.bin"));

    EXPECT_EQ(Change().text, "File open error.");
    EXPECT_EQ(ReadBytes(PathOf(L"a\uFFFDchg.bin")), std::nullopt);
    EXPECT_EQ(ReadBytes(PathOf(L"a\uFFFD.bin")), kInput);
    EXPECT_EQ(WideTextOf(app.Control(kFileNameId)), PathOf(L"a\xD800.bin"));
}

}  // namespace
}  // namespace quorvane::gui
