#include <gtest/gtest.h>

#include "case_name.h"

#include <new>
#include <set>

#include "holder_wait.h"
#include "rotated_words.h"
#include "scratch_dir.h"
#include "word_rotation.h"

namespace quorvane {
namespace {

using testing::Bytes;
using testing::ScratchDir;

enum class Fault {
    OpenInput,
    OpenOutput,            // the first open of an existing output, where every check is made
    OutputInUse,           // another program has the output open: it is written in place
    CreateTemporary,       // the folder takes no new file: the output is written in place
    FullNameTooLong,       // the temporary's usual name passes the system's limit
    ShortNameTooLong,      // so does its short name
    TemporaryOutOfMemory,  // memory runs out while the temporary is created
    OpenInPlace,
    Truncate,
    FirstRead,
    LaterRead,
    FirstWrite,
    LaterWrite,
    CloseInput,
    CloseOutput,  // the file written, temporary or output
    Replace,
    ReplaceHeldOnce,  // another program holds the output for a moment
    OutputHeld,       // ... or for longer than the wait; it may still be written in place
    TemporaryHeld,    // another program holds the temporary, not sharing its deletion, past the wait
    Remove,
    RemoveHeldOnce,
};

// The system's file access with chosen operations made to fail, counting what is left open.
// Reads can also be cut short, as a pipe or a network file may deliver them.
class FaultyFileAccess final : public FileAccess {
public:
    FaultyFileAccess(std::set<Fault> faults, std::size_t longestRead)
        : m_faults(std::move(faults)),
          m_longestRead(longestRead)
    {
    }

    int openFiles = 0;
    int pauses = 0;
    std::vector<std::string> created;  // the paths of the files opened as new, in turn

    std::unique_ptr<OpenFile> OpenForReading(const std::string& path) override
    {
        return Wrap(Has(Fault::OpenInput) ? nullptr : SystemFileAccess().OpenForReading(path), true);
    }
    WriteOpen OpenForWriting(const std::string& path, WriteOpening how) override
    {
        switch (how) {
        case WriteOpening::Alone:
            if (Has(Fault::OpenOutput)) return {};
            if (Has(Fault::OutputInUse)) return {nullptr, WriteRefusal::InUse};
            break;
        case WriteOpening::New:
            created.push_back(path);
            if (Has(Fault::TemporaryOutOfMemory)) throw std::bad_alloc();
            if (Has(Fault::CreateTemporary)) return {};
            if (Has(IsShortForm(path) ? Fault::ShortNameTooLong : Fault::FullNameTooLong))
                return {nullptr, WriteRefusal::NameTooLong};
            break;
        case WriteOpening::Shared:
            if (Has(Fault::OpenInPlace)) return {};
            break;
        }
        WriteOpen opened = SystemFileAccess().OpenForWriting(path, how);
        opened.file = Wrap(std::move(opened.file), false);
        return opened;
    }
    void CopyAttributes(const std::string& from, const std::string& to) noexcept override
    {
        SystemFileAccess().CopyAttributes(from, to);
    }
    FileChange Replace(const std::string& from, const std::string& to) override
    {
        if (Has(Fault::ReplaceHeldOnce) && m_replaces++ == 0) return FileChange::TargetHeld;
        if (Has(Fault::OutputHeld)) return FileChange::TargetHeld;
        if (Has(Fault::TemporaryHeld)) return FileChange::FileHeld;
        if (Has(Fault::Replace)) return FileChange::Failed;
        return SystemFileAccess().Replace(from, to);
    }
    FileChange Remove(const std::string& path, const FileIdentity& identity) noexcept override
    {
        if (Has(Fault::RemoveHeldOnce) && m_removals++ == 0) return FileChange::FileHeld;
        if (Has(Fault::TemporaryHeld) && IsTemporary(path)) return FileChange::FileHeld;
        if (Has(Fault::Remove)) return FileChange::Failed;
        return SystemFileAccess().Remove(path, identity);
    }
    // Counted, never slept: the table runs as fast with a wait as without.
    void Pause(std::chrono::milliseconds) noexcept override { ++pauses; }
    unsigned long ProcessId() const override { return SystemFileAccess().ProcessId(); }

private:
    class File final : public OpenFile {
    public:
        File(FaultyFileAccess& owner, std::unique_ptr<OpenFile> inner, bool isInput)
            : m_owner(owner),
              m_inner(std::move(inner)),
              m_isInput(isInput)
        {
            ++m_owner.openFiles;
        }
        ~File() override
        {
            if (!m_closed) --m_owner.openFiles;
        }

        const FileIdentity& Identity() const override { return m_inner->Identity(); }
        std::optional<std::size_t> Read(std::span<std::byte> buffer) override
        {
            if (m_owner.Has(++m_reads == 1 ? Fault::FirstRead : Fault::LaterRead)) return std::nullopt;
            return m_inner->Read(buffer.first(std::min(buffer.size(), m_owner.m_longestRead)));
        }
        bool Write(std::span<const std::byte> bytes) override
        {
            const bool failed = m_owner.Has(++m_writes == 1 ? Fault::FirstWrite : Fault::LaterWrite);
            return m_inner->Write(failed ? bytes.first(bytes.size() / 2) : bytes) && !failed;
        }
        bool Truncate() override { return !m_owner.Has(Fault::Truncate) && m_inner->Truncate(); }
        bool Close() override
        {
            --m_owner.openFiles;
            m_closed = true;
            return m_inner->Close() && !m_owner.Has(m_isInput ? Fault::CloseInput : Fault::CloseOutput);
        }

    private:
        FaultyFileAccess& m_owner;
        std::unique_ptr<OpenFile> m_inner;
        bool m_isInput;
        bool m_closed = false;
        int m_reads = 0;
        int m_writes = 0;
    };

    bool Has(Fault fault) const { return m_faults.count(fault) != 0; }
    static bool IsTemporary(const std::string& path) { return path.ends_with(".tmp"); }
    static bool IsShortForm(const std::string& path)
    {
        return IsTemporary(path) && path.find("chg.bin.quorvane-") == std::string::npos;
    }
    std::unique_ptr<OpenFile> Wrap(std::unique_ptr<OpenFile> file, bool isInput)
    {
        if (!file) return nullptr;
        return std::make_unique<File>(*this, std::move(file), isInput);
    }

    std::set<Fault> m_faults;
    std::size_t m_longestRead;
    int m_replaces = 0;
    int m_removals = 0;
};

enum class OutputAfter { EarlierContent, Result, Removed, Emptied };

struct FaultCase {
    const char* name;
    std::set<Fault> faults;
    ConversionOutcome outcome;
    OutputAfter output;
    bool temporaryLeft = false;
    int pauses = 0;  // a wait for another program to let go, never for a lasting refusal
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class FaultInjection : public ::testing::TestWithParam<FaultCase> {};

// Larger than one block, so that there are later reads and writes to fail.
Bytes Input()
{
    Bytes bytes((std::size_t{3} << 20) / 2 + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

TEST_P(FaultInjection, ReportsHonestlyAndLosesNothing)
{
    const FaultCase& c = GetParam();
    ScratchDir dir;
    const Bytes input = Input();
    const Bytes earlierOutput = {9, 9, 9};
    dir.Write("in.bin", input);
    dir.Write("inchg.bin", earlierOutput);

    FaultyFileAccess files(c.faults, SIZE_MAX);
    EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, files), c.outcome);
    EXPECT_EQ(files.openFiles, 0) << "every file opened is closed";
    EXPECT_EQ(files.pauses, c.pauses);
    EXPECT_EQ(dir.Read("in.bin"), input);
    switch (c.output) {
    case OutputAfter::EarlierContent: EXPECT_EQ(dir.Read("inchg.bin"), earlierOutput); break;
    case OutputAfter::Result: EXPECT_EQ(dir.Read("inchg.bin"), testing::RotatedWords(input)); break;
    case OutputAfter::Removed: EXPECT_FALSE(dir.Exists("inchg.bin")); break;
    case OutputAfter::Emptied: EXPECT_EQ(dir.Read("inchg.bin"), Bytes{}); break;
    }
    EXPECT_EQ(dir.Temporaries().size(), c.temporaryLeft ? 1u : 0u);
}

using enum ConversionOutcome;
using enum Fault;
using enum OutputAfter;

// The usual way: the result is written into a temporary that replaces the output when complete.
INSTANTIATE_TEST_SUITE_P(
    ThroughTemporary,
    FaultInjection,
    ::testing::Values(
        FaultCase{"NoFault", {}, Converted, Result},
        FaultCase{"OpenInput", {OpenInput}, OpenFailed, EarlierContent},
        FaultCase{"OpenOutput", {OpenOutput}, OpenFailed, EarlierContent},
        FaultCase{"CreateTemporary", {CreateTemporary}, Converted, Result},
        FaultCase{"CreateTemporaryAndInPlace", {CreateTemporary, OpenInPlace}, OpenFailed, EarlierContent},
        FaultCase{"TemporaryOutOfMemory", {TemporaryOutOfMemory}, OpenFailed, EarlierContent},
        FaultCase{"FirstRead", {FirstRead}, ReadFailed, EarlierContent},
        FaultCase{"LaterRead", {LaterRead}, ReadFailed, EarlierContent},
        FaultCase{"FirstWrite", {FirstWrite}, WriteFailed, EarlierContent},
        FaultCase{"LaterWrite", {LaterWrite}, WriteFailed, EarlierContent},
        FaultCase{"CloseInput", {CloseInput}, ReadFailed, EarlierContent},
        FaultCase{"CloseOutput", {CloseOutput}, WriteFailed, EarlierContent},
        FaultCase{"Replace", {Replace}, WriteFailed, EarlierContent},
        FaultCase{"RemoveAfterWriteFailure", {LaterWrite, Remove}, WriteFailed, EarlierContent, true},
        FaultCase{"FullNameTooLong", {FullNameTooLong}, Converted, Result},
        FaultCase{"BothNamesTooLong", {FullNameTooLong, ShortNameTooLong}, Converted, Result},
        FaultCase{"BothNamesTooLongAndInPlace",
                  {FullNameTooLong, ShortNameTooLong, OpenInPlace},
                  OpenFailed,
                  EarlierContent}),
    testing::CaseName());

// Another program has the output open, sharing it: the output is written where it is.
INSTANTIATE_TEST_SUITE_P(
    InPlace,
    FaultInjection,
    ::testing::Values(
        FaultCase{"NoFault", {OutputInUse}, Converted, Result},
        FaultCase{"OpenInPlace", {OutputInUse, OpenInPlace}, OpenFailed, EarlierContent},
        FaultCase{"Truncate", {OutputInUse, Truncate}, OpenFailed, EarlierContent},
        FaultCase{"FirstRead", {OutputInUse, FirstRead}, ReadFailed, Removed},
        FaultCase{"LaterWrite", {OutputInUse, LaterWrite}, WriteFailed, Removed},
        FaultCase{"CloseInput", {OutputInUse, CloseInput}, ReadFailed, Removed},
        FaultCase{"CloseOutput", {OutputInUse, CloseOutput}, WriteFailed, Removed},
        FaultCase{"RemoveAfterWriteFailure", {OutputInUse, LaterWrite, Remove}, WriteFailed, Emptied},
        FaultCase{"RemoveAfterReadFailure", {OutputInUse, FirstRead, Remove}, ReadFailed, Emptied}),
    testing::CaseName());

// Every pause of one wait: the move, or the removal of the temporary.
constexpr int kWholeWait = static_cast<int>(kHolderPauses.size());

// Another program holds a file that the last step needs: it is waited out, bounded. Past the wait,
// an output that can still be written takes the result in place; the temporary goes either way.
INSTANTIATE_TEST_SUITE_P(
    Holders,
    FaultInjection,
    ::testing::Values(
        FaultCase{"ReplaceHeldOnce", {ReplaceHeldOnce}, Converted, Result, false, 1},
        FaultCase{"OutputHeldPastTheWait", {OutputHeld}, Converted, Result, false, kWholeWait},
        FaultCase{"OutputHeldAndNotWritable",
                  {OutputHeld, OpenInPlace},
                  WriteFailed,
                  EarlierContent,
                  false,
                  kWholeWait},
        FaultCase{
            "TemporaryHeldPastTheWait", {TemporaryHeld}, WriteFailed, EarlierContent, true, 2 * kWholeWait},
        FaultCase{"RemoveHeldOnce", {LaterWrite, RemoveHeldOnce}, WriteFailed, EarlierContent, false, 1}),
    testing::CaseName());

// The name says what the file is and whose it is: a temporary of another run is left alone, and
// one of a killed run can be told by its process id.
TEST(TemporaryName, NamesTheOutputAndTheProcess)
{
    ScratchDir dir;
    dir.Write("in.bin", {1, 2});
    const std::string process = std::to_string(SystemFileAccess().ProcessId());
    FaultyFileAccess files({}, SIZE_MAX);
    ASSERT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, files), Converted);
    EXPECT_EQ(files.created,
              std::vector<std::string>{dir.PathOf("inchg.bin.quorvane-" + process + "-1.tmp")});

    FaultyFileAccess tooLong({FullNameTooLong}, SIZE_MAX);
    ASSERT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, tooLong), Converted);
    EXPECT_EQ(tooLong.created,
              (std::vector<std::string>{dir.PathOf("inchg.bin.quorvane-" + process + "-1.tmp"),
                                        dir.PathOf("quorvane-" + process + "-1.tmp")}));
}

// Reads of odd sizes leave a lone byte at the end of a block; it must wait for its partner.
TEST(ShortReads, LoneBytesAreCarriedToTheNextBlock)
{
    ScratchDir dir;
    const Bytes input = Input();
    dir.Write("in.bin", input);
    for (const std::size_t longestRead : {std::size_t{1}, std::size_t{3}, std::size_t{4093}}) {
        FaultyFileAccess files({}, longestRead);
        ASSERT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, files), Converted);
        EXPECT_EQ(dir.Read("inchg.bin"), testing::RotatedWords(input)) << "reads of at most " << longestRead;
    }
}

}  // namespace
}  // namespace quorvane
