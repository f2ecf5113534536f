#include "ansi_text.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace {

using namespace std::string_literals;

struct ConversionCase {
    const char* name;
    UINT codePage;
    std::wstring text;                // as the user typed or chose it
    std::optional<std::string> ansi;  // what the conversion may hand on; nothing: refused
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

class ExactAnsi : public ::testing::TestWithParam<ConversionCase> {};

// A character that the code page lacks must never turn into a look-alike that names another file.
TEST_P(ExactAnsi, ConvertsExactlyOrNotAtAll)
{
    const std::optional<std::string> ansi = ExactAnsiText(GetParam().text, GetParam().codePage);
    EXPECT_EQ(ansi, GetParam().ansi);
    if (ansi) {
        EXPECT_EQ(WideText(*ansi, GetParam().codePage), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ExactAnsi,
    ::testing::Values(
        // Best fit would give "a\b.bin": another folder's file.
        ConversionCase{"YenSignIn932", 932, L"C:\\d\\a\u00A5b.bin", std::nullopt},
        // Best fit would give "A/B.bin".
        ConversionCase{"FullwidthSolidusAndFullStopIn1252", 1252, L"C:\\d\\A\uFF0FB\uFF0Ebin", std::nullopt},
        // No look-alike at all: best fit would give question marks.
        ConversionCase{"UnmappedLettersIn936", 936, L"C:\\d\\\u0141\u00F3d\u017A.bin", std::nullopt},
        ConversionCase{"CameraIn936", 936, L"C:\\d\\\U0001F4F7.bin", std::nullopt},
        ConversionCase{"ChineseIn936", 936, L"C:\\d\\数据.bin", "C:\\d\\\xCA\xFD\xBE\xDD.bin"s},
        ConversionCase{"JapaneseIn932", 932, L"C:\\d\\データ.bin", "C:\\d\\\x83\x66\x81\x5B\x83\x5E.bin"s},
        ConversionCase{"AccentIn1252", 1252, L"C:\\d\\café.bin", "C:\\d\\caf\xE9.bin"s},
        ConversionCase{"Empty", 936, L"", ""s},
        // UTF-8 holds every character...
        ConversionCase{"AnythingInUtf8",
                       CP_UTF8,
                       L"C:\\d\\\U0001F4F7 \u0141\u00F3d\u017A \u00A5.bin",
                       "C:\\d\\\xF0\x9F\x93\xB7 \xC5\x81\xC3\xB3\x64\xC5\xBA \xC2\xA5.bin"s},
        // ...but half a surrogate pair, which a file name on disk may hold.
        ConversionCase{"LoneSurrogateInUtf8", CP_UTF8, L"C:\\d\\\xD83D.bin", std::nullopt}),
    quorvane::testing::CaseName());

}  // namespace
