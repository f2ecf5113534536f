/*
 * Checks LeadByteSet::ForCodePage against a table of expected lead-byte ranges, byte by byte over
 * all 256 values. Code pages 932, 936, 949, 950 and 1361 get fixed ranges even when other system
 * ranges are passed in. Code page 20932 takes the system's ranges as given. Code pages 1252 and
 * 65001, given no system ranges, give an empty set.
 */
#include "lead_bytes.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <vector>

namespace quorvane {
namespace {

using Range = LeadByteSet::Range;

struct CodePageCase {
    const char* name;
    unsigned codePage;
    // What the system is taken to report for the code page; it is handed to ForCodePage as the
    // second argument.
    std::vector<Range> systemRanges;
    std::vector<Range> expected;
    friend void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }
};

class LeadBytesForCodePage : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(LeadBytesForCodePage, MatchesTableForEveryByte)
{
    const CodePageCase& c = GetParam();
    const LeadByteSet set = LeadByteSet::ForCodePage(c.codePage, c.systemRanges);
    for (unsigned byte = 0; byte < 256; ++byte) {
        bool expected = false;
        // Ranges are inclusive at both ends. For 932, 0x9F and 0xE0 are lead bytes and 0xA0 is
        // not, even though the system ranges passed in hold 0xA0.
        for (const Range& r : c.expected) expected = expected || (byte >= r.first && byte <= r.last);
        EXPECT_EQ(set.Contains(static_cast<unsigned char>(byte)), expected) << "byte " << byte;
    }
}

// The fixed tables hold even when the system reports other ranges for the same code page.
const std::vector<Range> kSomeSystemRanges = {{0xA0, 0xA1}};

INSTANTIATE_TEST_SUITE_P(
    Tables,
    LeadBytesForCodePage,
    ::testing::Values(CodePageCase{"ShiftJis932", 932, kSomeSystemRanges, {{0x81, 0x9F}, {0xE0, 0xFC}}},
                      CodePageCase{"Gbk936", 936, kSomeSystemRanges, {{0x81, 0xFE}}},
                      CodePageCase{"Korean949", 949, kSomeSystemRanges, {{0x81, 0xFE}}},
                      CodePageCase{"Big5_950", 950, kSomeSystemRanges, {{0x81, 0xFE}}},
                      CodePageCase{"Johab1361StartsAt81",
                                   1361,
                                   kSomeSystemRanges,
                                   {{0x81, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}},
                      CodePageCase{"OtherMultiByteTakesSystemRanges",
                                   20932,
                                   {{0x8E, 0x8E}, {0xA1, 0xFE}},
                                   {{0x8E, 0x8E}, {0xA1, 0xFE}}},
                      CodePageCase{"SingleByteIsEmpty", 1252, {}, {}},
                      // What the system reports for UTF-8: characters of up to four bytes, none a lead byte.
                      CodePageCase{"Utf8IsEmpty", 65001, {}, {}}),
    testing::CaseName());

}  // namespace
}  // namespace quorvane
