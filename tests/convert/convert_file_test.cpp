#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include <filesystem>
#include <future>
#include <random>
#include <utility>
#include <vector>

#include "rotated_words.h"
#include "scratch_dir.h"
#include "word_rotation.h"

namespace quorvane {
namespace {

using testing::Bytes;
using testing::ScratchDir;

const LeadByteSet kGbk = LeadByteSet::ForCodePage(936, {});

class ConvertFileTest : public ::testing::Test {
protected:
    ConversionOutcome Convert(const std::string& name) const
    {
        return ConvertFile(m_dir.PathOf(name), kGbk, SystemFileAccess());
    }

    ScratchDir m_dir;
};

Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

struct VectorCase {
    Bytes input;
    Bytes output;
    friend void PrintTo(const VectorCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.input); }
};

class ConversionVectors : public ConvertFileTest, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(ConversionVectors, WritesRotatedWordsAndLeavesInputAlone)
{
    m_dir.Write("data.bin", GetParam().input);
    EXPECT_EQ(Convert("data.bin"), ConversionOutcome::Converted);
    EXPECT_EQ(m_dir.Read("datachg.bin"), GetParam().output);
    EXPECT_EQ(m_dir.Read("data.bin"), GetParam().input);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         ConversionVectors,
                         ::testing::Values(VectorCase{{0xCD, 0xAB}, {0xDA, 0xBC}},
                                           VectorCase{{0x34, 0x12}, {0x41, 0x23}},
                                           VectorCase{{0x00, 0xF0}, {0x0F, 0x00}},
                                           VectorCase{{0x01, 0x00}, {0x10, 0x00}},
                                           VectorCase{{0x00, 0x80}, {0x08, 0x00}},
                                           VectorCase{{0xFF, 0xFF}, {0xFF, 0xFF}},
                                           VectorCase{{0x00, 0x00}, {0x00, 0x00}},
                                           VectorCase{{0x12, 0x34, 0x56, 0x78}, {0x23, 0x41, 0x67, 0x85}},
                                           VectorCase{{}, {}},
                                           VectorCase{{0x5A}, {}},
                                           VectorCase{{0x34, 0x12, 0xAA}, {0x41, 0x23}}));

TEST_F(ConvertFileTest, FilesLargerThanOneBlockMatchTheWordRule)
{
    // Ten blocks and a part one that ends in a lone byte.
    const Bytes input = RandomBytes(10 * kConversionBlockSize + 3, 1);
    m_dir.Write("big.dat", input);
    ASSERT_EQ(Convert("big.dat"), ConversionOutcome::Converted);
    EXPECT_EQ(m_dir.Read("bigchg.dat"), testing::RotatedWords(input));
}

TEST_F(ConvertFileTest, SecondRunSwapsBytesAndFourthRestoresInput)
{
    const Bytes input = RandomBytes(1000, 2);
    m_dir.Write("r", input);
    std::string name = "r";
    for (int run = 1; run <= 4; ++run) {
        ASSERT_EQ(Convert(name), ConversionOutcome::Converted);
        name += "chg";
        if (run == 2) {
            Bytes swapped = input;
            for (std::size_t i = 0; i < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
            EXPECT_EQ(m_dir.Read(name), swapped);
        }
    }
    EXPECT_EQ(m_dir.Read(name), input);
    EXPECT_EQ(m_dir.Read("r"), input);
}

TEST_F(ConvertFileTest, LongerExistingOutputLeavesNoTail)
{
    m_dir.Write("in.bin", {0x34, 0x12});
    m_dir.Write("inchg.bin", Bytes(100, 0xEE));
    EXPECT_EQ(Convert("in.bin"), ConversionOutcome::Converted);
    EXPECT_EQ(m_dir.Read("inchg.bin"), (Bytes{0x41, 0x23}));
}

// An earlier output that is a hard link to a third file tells a conversion through a temporary from
// one written in place: a replacement leaves the third file alone, a write in place changes it.
class ThroughATemporary : public ConvertFileTest {
protected:
    void LinkEarlierOutputToAThirdFile(const std::string& output) const
    {
        m_dir.Write("third.bin", {9, 9});
        std::filesystem::create_hard_link(m_dir.PathOf("third.bin"), m_dir.PathOf(output));
    }
    void ExpectReplaced(const std::string& output, const Bytes& result) const
    {
        EXPECT_EQ(m_dir.Read(output), result);
        EXPECT_EQ(m_dir.Read("third.bin"), (Bytes{9, 9})) << "written in place, not through a temporary";
    }
};

// A run killed earlier may have left a temporary under the name this one would take first.
TEST_F(ThroughATemporary, TemporaryLeftByAKilledRunIsPassedOver)
{
    const std::string leftOver =
        "inchg.bin.quorvane-" + std::to_string(SystemFileAccess().ProcessId()) + "-1.tmp";
    m_dir.Write("in.bin", {0x34, 0x12});
    LinkEarlierOutputToAThirdFile("inchg.bin");
    m_dir.Write(leftOver, {4});
    EXPECT_EQ(Convert("in.bin"), ConversionOutcome::Converted);
    ExpectReplaced("inchg.bin", {0x41, 0x23});
    EXPECT_EQ(m_dir.Read(leftOver), Bytes{4});
    EXPECT_EQ(m_dir.Temporaries(), std::vector<std::string>{leftOver});
}

// A temporary's usual name is about twenty characters longer than the output's. Where that passes
// the system's limit while the output's name fits, a shorter temporary name keeps the earlier
// output safe until the result is whole.
TEST_F(ThroughATemporary, OutputNameNearTheSystemsLimit)
{
#ifdef _WIN32
    const std::size_t outputLength = 250 - m_dir.PathOf("").size();  // in a path of 250 characters
#else
    const std::size_t outputLength = 247;  // in a name of at most 255 bytes
#endif
    const std::string base(outputLength - std::string("chg.bin").size(), 'n');
    m_dir.Write(base + ".bin", {0xCD, 0xAB});
    LinkEarlierOutputToAThirdFile(base + "chg.bin");
    EXPECT_EQ(Convert(base + ".bin"), ConversionOutcome::Converted);
    ExpectReplaced(base + "chg.bin", {0xDA, 0xBC});
    EXPECT_EQ(m_dir.Temporaries(), std::vector<std::string>{});
}

TEST_F(ConvertFileTest, RelativePathResolvesAgainstCurrentDirectory)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.PathOf(""));
    m_dir.Write("data.bin", {0xCD, 0xAB});
    const ConversionOutcome relative = ConvertFile("data.bin", kGbk, SystemFileAccess());
    const ConversionOutcome empty = ConvertFile("", kGbk, SystemFileAccess());
    std::filesystem::current_path(previous);

    EXPECT_EQ(relative, ConversionOutcome::Converted);
    EXPECT_EQ(m_dir.Read("datachg.bin"), (Bytes{0xDA, 0xBC}));
    EXPECT_EQ(empty, ConversionOutcome::OpenFailed);
    EXPECT_FALSE(m_dir.Exists("chg")) << "an empty path must not create an output";
}

TEST_F(ConvertFileTest, MissingInputCreatesNothing)
{
    EXPECT_EQ(Convert("missing.bin"), ConversionOutcome::OpenFailed);
    EXPECT_FALSE(m_dir.Exists("missingchg.bin"));
}

TEST_F(ConvertFileTest, DirectoryIsNoInput)
{
    std::filesystem::create_directory(m_dir.PathOf("folder.d"));
    EXPECT_EQ(Convert("folder.d"), ConversionOutcome::OpenFailed);
    EXPECT_FALSE(m_dir.Exists("folderchg.d"));
}

TEST_F(ConvertFileTest, DirectoryInTheOutputsPlaceFailsToOpen)
{
    m_dir.Write("in.bin", {1, 2});
    std::filesystem::create_directory(m_dir.PathOf("inchg.bin"));
    EXPECT_EQ(Convert("in.bin"), ConversionOutcome::OpenFailed);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.PathOf("inchg.bin")));
    EXPECT_EQ(m_dir.Read("in.bin"), (Bytes{1, 2}));
}

// Run as root, the system would let the file be written; it must keep its content all the same.
TEST_F(ConvertFileTest, ReadOnlyOutputKeepsItsContent)
{
    m_dir.Write("in.bin", {1, 2});
    m_dir.Write("inchg.bin", {7, 7, 7});
    std::filesystem::permissions(m_dir.PathOf("inchg.bin"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    EXPECT_EQ(Convert("in.bin"), ConversionOutcome::OpenFailed);
    EXPECT_EQ(m_dir.Read("inchg.bin"), (Bytes{7, 7, 7}));
}

// An output name that leads back to the input must not truncate it.
TEST_F(ConvertFileTest, OutputNameLinkedToTheInputDestroysNothing)
{
    using LinkMaker = void (*)(const std::filesystem::path&, const std::filesystem::path&);
    std::vector<std::pair<const char*, LinkMaker>> links = {
        {"hard link", [](const auto& to, const auto& link) { std::filesystem::create_hard_link(to, link); }}};
#ifndef _WIN32
    links.emplace_back("symbolic link",
                       [](const auto& to, const auto& link) { std::filesystem::create_symlink(to, link); });
#endif
    const Bytes input = RandomBytes(64, 3);
    for (const auto& [kind, makeLink] : links) {
        m_dir.Write("in.bin", input);
        std::filesystem::remove(m_dir.PathOf("inchg.bin"));
        makeLink(m_dir.PathOf("in.bin"), m_dir.PathOf("inchg.bin"));
        EXPECT_EQ(Convert("in.bin"), ConversionOutcome::OpenFailed) << kind;
        EXPECT_EQ(m_dir.Read("in.bin"), input) << kind;
    }
}

#ifndef _WIN32
// A file size limit makes writes fail part way, as a full disk does.
TEST_F(ConvertFileTest, WriteFailureIsReportedAndTheEarlierOutputKept)
{
    const Bytes input = RandomBytes(std::size_t{1} << 20, 5);
    m_dir.Write("in.bin", input);
    m_dir.Write("inchg.bin", {7, 7});
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = input.size() / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const ConversionOutcome outcome = Convert("in.bin");
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(outcome, ConversionOutcome::WriteFailed);
    EXPECT_EQ(m_dir.Read("inchg.bin"), (Bytes{7, 7}));
    EXPECT_EQ(m_dir.Temporaries(), std::vector<std::string>{});
    EXPECT_EQ(m_dir.Read("in.bin"), input);
}

// Opened for writing, a named pipe waits for a reader; in the output's place it is refused at once.
TEST_F(ConvertFileTest, NamedPipeInTheOutputsPlaceIsRefusedAtOnce)
{
    m_dir.Write("in.bin", {1, 2});
    const std::string pipe = m_dir.PathOf("inchg.bin");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    std::future<ConversionOutcome> conversion =
        std::async(std::launch::async, [&] { return Convert("in.bin"); });
    if (conversion.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the conversion waits for a reader of the pipe";
        const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);  // lets it go on, so the test ends
        conversion.wait();
        close(reader);
    }
    EXPECT_EQ(conversion.get(), ConversionOutcome::OpenFailed);
    EXPECT_EQ(m_dir.Temporaries(), std::vector<std::string>{});
}

// A replaced output keeps who may read and write it: a private file stays private. Where the
// output's name is a symbolic link, the permissions are those of the file it leads to, which the
// result replaces the link with.
TEST_F(ConvertFileTest, ReplacedOutputKeepsItsPermissions)
{
    using std::filesystem::perms;
    struct PermissionCase {
        perms kept;
        bool throughALink;
    };
    m_dir.Write("in.bin", {0x34, 0x12});
    for (const PermissionCase c :
         {PermissionCase{perms::owner_read | perms::owner_write, false},
          PermissionCase{perms::owner_read | perms::owner_write | perms::group_read | perms::others_write,
                         false},
          PermissionCase{perms::owner_read | perms::owner_write, true}}) {
        std::filesystem::remove(m_dir.PathOf("inchg.bin"));
        const std::string earlier = c.throughALink ? "linked.bin" : "inchg.bin";
        m_dir.Write(earlier, {7});
        std::filesystem::permissions(m_dir.PathOf(earlier), c.kept);
        if (c.throughALink) std::filesystem::create_symlink(m_dir.PathOf(earlier), m_dir.PathOf("inchg.bin"));
        EXPECT_EQ(Convert("in.bin"), ConversionOutcome::Converted);
        EXPECT_EQ(m_dir.Read("inchg.bin"), (Bytes{0x41, 0x23}));
        const auto result = std::filesystem::symlink_status(m_dir.PathOf("inchg.bin"));
        EXPECT_EQ(result.type(), std::filesystem::file_type::regular) << "through a link: " << c.throughALink;
        EXPECT_EQ(result.permissions(), c.kept) << "through a link: " << c.throughALink;
    }
}

// Only files on a disk are outputs: a name that leads to a device is refused before anything is written.
TEST_F(ConvertFileTest, DeviceInTheOutputsPlaceFailsToOpen)
{
    m_dir.Write("in.bin", RandomBytes(100, 6));
    std::filesystem::create_symlink("/dev/full", m_dir.PathOf("inchg.bin"));
    EXPECT_EQ(Convert("in.bin"), ConversionOutcome::OpenFailed);
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir.PathOf("inchg.bin")));
    EXPECT_EQ(m_dir.Temporaries(), std::vector<std::string>{});
}

// Reading a process's own memory file from offset 0 fails with an I/O error.
TEST_F(ConvertFileTest, ReadErrorIsReportedAndIncompleteOutputRemoved)
{
    std::filesystem::create_symlink("/proc/self/mem", m_dir.PathOf("in.bin"));
    EXPECT_EQ(Convert("in.bin"), ConversionOutcome::ReadFailed);
    EXPECT_FALSE(m_dir.Exists("inchg.bin"));
    EXPECT_EQ(m_dir.Temporaries(), std::vector<std::string>{});
}
#endif

}  // namespace
}  // namespace quorvane
