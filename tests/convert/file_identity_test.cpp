/*
 * Checks SameFile against a table of identity pairs, each compared in both orders with one
 * expected answer. Numbered builds an identity from a volume and the first and last id bytes.
 * Unnumbered sets a volume and a final path and leaves the id as default-built.
 */
#include "file_identity.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace quorvane {
namespace {

FileIdentity Numbered(std::uint64_t volume, std::uint8_t low, std::uint8_t high = 0)
{
    FileIdentity identity;
    identity.volume = volume;
    identity.id[0] = low;
    identity.id[15] = high;  // beyond the 64 bits that an older query would give
    return identity;
}

FileIdentity Unnumbered(std::uint64_t volume, std::string finalPath)
{
    FileIdentity identity;
    identity.volume = volume;
    identity.finalPath = std::move(finalPath);
    return identity;
}

struct IdentityCase {
    const char* name;
    FileIdentity a;
    FileIdentity b;
    bool same;
    // gtest prints a failing parameter through this, so a failure shows the case name instead of
    // the struct's raw bytes.
    friend void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }
};

class SameFileCases : public ::testing::TestWithParam<IdentityCase> {};

// Two different files must never be taken for one (every conversion there would fail), and one
// file reached by two names (a link) must always be recognised.
TEST_P(SameFileCases, TellsFilesApartOnEveryKindOfVolume)
{
    EXPECT_EQ(SameFile(GetParam().a, GetParam().b), GetParam().same);
    // Swapping the arguments catches a comparison that gives different answers depending on which
    // side holds the path or the number.
    EXPECT_EQ(SameFile(GetParam().b, GetParam().a), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    SameFileCases,
    ::testing::Values(IdentityCase{"EqualNumbers", Numbered(7, 1, 9), Numbered(7, 1, 9), true},
                      IdentityCase{
                          "NumbersDifferingBeyond64Bits", Numbered(7, 1, 9), Numbered(7, 1, 8), false},
                      IdentityCase{"EqualNumbersOnOtherVolumes", Numbered(7, 1), Numbered(8, 1), false},
                      IdentityCase{"IndexZeroSamePath",
                                   Unnumbered(7, "\\\\?\\UNC\\srv\\s\\a"),
                                   Unnumbered(7, "\\\\?\\UNC\\srv\\s\\a"),
                                   true},
                      IdentityCase{"IndexZeroOtherPaths",
                                   Unnumbered(7, "\\\\?\\UNC\\srv\\s\\a"),
                                   Unnumbered(7, "\\\\?\\UNC\\srv\\s\\b"),
                                   false},
                      IdentityCase{"IndexZeroNoPaths", Unnumbered(7, ""), Unnumbered(7, ""), false},
                      IdentityCase{"NumberedAndUnnumbered", Numbered(7, 1), Unnumbered(7, "C:\\a"), false},
                      IdentityCase{"DevicesAreNeverTheSame", FileIdentity{}, FileIdentity{}, false}),
    testing::CaseName());

}  // namespace
}  // namespace quorvane
