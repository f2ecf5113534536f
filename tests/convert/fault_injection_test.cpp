#include <gtest/gtest.h>

#include "case_name.h"

#include <filesystem>
#include <map>
#include <new>
#include <set>

#include "forwarding_file_access.h"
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
    OutputInUse,           // another program keeps the output open: it is written in place
    OutputInUseBriefly,    // ... and lets go after two tries
    FullNameRefused,       // the temporary's usual name: too long, invalid, a folder not found
    ShortNameRefused,      // so is its short name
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
    ReplaceHeldOnce,          // another program holds the output for a moment
    OutputHeld,               // ... or for longer than the wait; it may still be written in place
    OutputLocked,             // the output may not be deleted, which no wait changes
    TemporaryHeld,            // another program holds the temporary, not sharing its deletion, past the wait
    TemporaryHeldForASecond,  // ... and lets go after a second
    Remove,
    RemoveHeldOnce,
    MarkedInput,     // the input came from the internet
    UnreadableMark,  // its mark is there but cannot be read
    SetMark,         // the result cannot be given a mark
    MarkedEarlierOutput,
    NoRemovalOnClose,  // the system cannot remove the temporary as it is closed
    KeepRefused,       // ... or no longer do so once it is complete
    NoEarlierOutput,
    StopAtFirstBlock,  // the caller asks the conversion to stop when told of the first block read
    StopHalfWay,
    StopAtLastBlock,
    StopWhileWaiting,   // ... when asked at a pause of a wait for another program
    ReadCancelled,      // ... while a later read blocks, which the stop cancels: the read fails
    WriteCancelled,     // ... or while a later write blocks
    StopDuringFailure,  // ... while a call fails that no stop cancels: the failure is its own
};

// The system's file access with chosen operations made to fail, counting what is left open and
// noting, in turn, each step that leaves a trace on the disk. Reads can also be cut short, as a
// pipe or a network file may deliver them. Marks of origin are kept here, moving with their file as
// streams do on Windows, and a file is removed as it is closed as Windows does, on every system.
class FaultyFileAccess final : public testing::ForwardingFileAccess {
public:
    FaultyFileAccess(std::set<Fault> faults, std::size_t longestRead)
        : m_faults(std::move(faults)),
          m_longestRead(longestRead)
    {
    }

    int openFiles = 0;
    int inputReads = 0;
    int pauses = 0;
    std::chrono::milliseconds paused{0};        // a clock that only the pauses advance
    std::vector<std::string> created;           // the paths of the files created, in turn
    std::vector<std::string> steps;             // what was done to which file, in turn
    std::map<std::string, std::string> marks;   // the marks of origin, by path
    bool stopAskedMeanwhile = false;            // by the caller, while a call was made
    bool cancellable = false;                   // as the caller was told: a stop may cancel the call now
    std::vector<std::string> cancellableCalls;  // the calls made meanwhile, in turn

    std::unique_ptr<OpenFile> OpenForReading(const std::string& path) override
    {
        Call("open " + Name(path));
        return Wrap(
            Fail(Fault::OpenInput) ? nullptr : ForwardingFileAccess::OpenForReading(path), path, true);
    }
    WriteOpen OpenForWriting(const std::string& path, WriteOpening how) override
    {
        Call("open for writing " + Name(path));
        switch (how) {
        case WriteOpening::Alone:
            if (Has(Fault::OpenOutput)) return {};
            if (Has(Fault::OutputInUse) || (Has(Fault::OutputInUseBriefly) && m_aloneOpens++ < 2))
                return {nullptr, WriteRefusal::InUse};
            break;
        case WriteOpening::Shared:
            steps.push_back("write in place");
            if (Has(Fault::OpenInPlace)) return {};
            break;
        }
        WriteOpen opened = ForwardingFileAccess::OpenForWriting(path, how);
        opened.file = Wrap(std::move(opened.file), path, false);
        return opened;
    }
    WriteOpen CreateNew(const std::string& path, const std::string& model) override
    {
        created.push_back(path);
        Call("create " + Name(path));
        if (Has(Fault::TemporaryOutOfMemory)) throw std::bad_alloc();
        if (Has(IsShortForm(path) ? Fault::ShortNameRefused : Fault::FullNameRefused)) return {};
        WriteOpen opened = ForwardingFileAccess::CreateNew(path, model);
        if (opened.file) steps.push_back("create, protected as " + Name(model));
        opened.file = Wrap(std::move(opened.file), path, false);
        return opened;
    }
    void CopyAttributes(const std::string& from, const std::string& to) noexcept override
    {
        steps.push_back("attributes of " + Name(from) + " to " + Name(to));
        Call(steps.back());
        ForwardingFileAccess::CopyAttributes(from, to);
    }
    void Unhide(const std::string& path) noexcept override
    {
        steps.push_back("unhide " + Name(path));
        Call(steps.back());
        ForwardingFileAccess::Unhide(path);
    }
    ZoneMark ZoneMarkOf(const std::string& path, const FileIdentity&) override
    {
        Call("mark of " + Name(path));
        if (Has(Fault::UnreadableMark)) return {ZoneMark::State::Unreadable, {}};
        const auto mark = marks.find(path);
        if (mark == marks.end()) return {};
        return {ZoneMark::State::Present, mark->second};
    }
    bool SetZoneMark(const std::string& path, const std::string& text) override
    {
        steps.push_back("mark " + Name(path));
        Call(steps.back());
        if (Fail(Fault::SetMark)) return false;
        marks[path] = text;
        return true;
    }
    FileChange Replace(const std::string& from, const std::string& to) override
    {
        steps.push_back("replace");
        Call(steps.back());
        if (Has(Fault::ReplaceHeldOnce) && m_replaces++ == 0) return FileChange::TargetHeld;
        if (Has(Fault::OutputHeld)) return FileChange::TargetHeld;
        if (Has(Fault::OutputLocked)) return FileChange::TargetLocked;
        if (Has(Fault::TemporaryHeld)) return FileChange::FileHeld;
        if (Has(Fault::TemporaryHeldForASecond) && paused < std::chrono::seconds{1})
            return FileChange::FileHeld;
        if (Has(Fault::Replace)) return FileChange::Failed;
        const FileChange replaced = ForwardingFileAccess::Replace(from, to);
        if (replaced == FileChange::Done) MoveMark(from, to);
        return replaced;
    }
    FileChange Remove(const std::string& path, const FileIdentity& identity) noexcept override
    {
        steps.push_back("remove " + Name(path));
        Call(steps.back());
        if (Has(Fault::RemoveHeldOnce) && m_removals++ == 0) return FileChange::FileHeld;
        if (Has(Fault::TemporaryHeld) && IsTemporary(path)) return FileChange::FileHeld;
        if (Has(Fault::Remove)) return FileChange::Failed;
        return ForwardingFileAccess::Remove(path, identity);
    }
    // Counted and added up, never slept: the table runs as fast with a wait as without.
    void Pause(std::chrono::milliseconds span) noexcept override
    {
        Call("pause");
        ++pauses;
        paused += span;
    }

private:
    class File final : public OpenFile {
    public:
        File(FaultyFileAccess& owner, std::unique_ptr<OpenFile> inner, std::string path, bool isInput)
            : m_owner(owner),
              m_inner(std::move(inner)),
              m_path(std::move(path)),
              m_name(Name(m_path)),
              m_isInput(isInput)
        {
            ++m_owner.openFiles;
        }
        ~File() override
        {
            if (!m_closed) --m_owner.openFiles;
        }

        const FileIdentity& Identity() const override { return m_inner->Identity(); }
        bool OnDisk() const override { return m_inner->OnDisk(); }
        std::optional<std::uint64_t> Size() const override { return m_inner->Size(); }
        std::optional<std::size_t> Read(std::span<std::byte> buffer) override
        {
            m_owner.Call("read " + m_name);
            if (m_isInput) ++m_owner.inputReads;
            if (m_owner.Has(++m_reads == 1 ? Fault::FirstRead : Fault::LaterRead)) return std::nullopt;
            if (m_reads > 1 && m_owner.Cancelled(Fault::ReadCancelled)) return std::nullopt;
            return m_inner->Read(buffer.first(std::min(buffer.size(), m_owner.m_longestRead)));
        }
        bool Write(std::span<const std::byte> bytes) override
        {
            m_owner.Call("write " + m_name);
            if (m_writes == 0) m_owner.steps.push_back("first write to " + m_name);
            const bool failed = m_owner.Has(++m_writes == 1 ? Fault::FirstWrite : Fault::LaterWrite) ||
                (m_writes > 1 && m_owner.Cancelled(Fault::WriteCancelled));
            return m_inner->Write(failed ? bytes.first(bytes.size() / 2) : bytes) && !failed;
        }
        bool Truncate() override
        {
            m_owner.Call("truncate " + m_name);
            return !m_owner.Has(Fault::Truncate) && m_inner->Truncate();
        }
        bool DeleteOnClose(bool remove) override
        {
            m_owner.steps.push_back((remove ? "remove on close " : "keep on close ") + m_name);
            m_owner.Call(m_owner.steps.back());
            if (m_owner.Has(remove ? Fault::NoRemovalOnClose : Fault::KeepRefused)) return false;
            m_removeOnClose = remove;
            return true;
        }
        bool Close() override
        {
            m_owner.Call("close " + m_name);
            --m_owner.openFiles;
            m_closed = true;
            const bool closed = m_inner->Close();
            if (m_removeOnClose) std::filesystem::remove(m_path);
            return closed && !m_owner.Has(m_isInput ? Fault::CloseInput : Fault::CloseOutput);
        }

    private:
        FaultyFileAccess& m_owner;
        std::unique_ptr<OpenFile> m_inner;
        std::string m_path;
        std::string m_name;
        bool m_isInput;
        bool m_closed = false;
        bool m_removeOnClose = false;
        int m_reads = 0;
        int m_writes = 0;
    };

    bool Has(Fault fault) const { return m_faults.count(fault) != 0; }
    // A failure that may come with a stop asked meanwhile, which cancelled nothing.
    bool Fail(Fault fault)
    {
        if (Has(fault) && Has(Fault::StopDuringFailure)) stopAskedMeanwhile = true;
        return Has(fault);
    }
    void Call(const std::string& call)
    {
        if (cancellable) cancellableCalls.push_back(call);
    }
    // The caller asks to stop as the shell does, and so cancels the read or write that blocks.
    bool Cancelled(Fault cancelled)
    {
        if (Has(cancelled)) stopAskedMeanwhile = true;
        return Has(cancelled);
    }
    static bool IsTemporary(const std::string& path) { return path.ends_with(".tmp"); }
    static bool IsShortForm(const std::string& path)
    {
        return IsTemporary(path) && path.find("chg.bin.quorvane-") == std::string::npos;
    }
    // A file as the steps name it: the temporary by its kind, any other by its name.
    static std::string Name(const std::string& path)
    {
        return IsTemporary(path) ? "temporary" : std::filesystem::path(path).filename().string();
    }
    void MoveMark(const std::string& from, const std::string& to)
    {
        const auto mark = marks.find(from);
        marks.erase(to);
        if (mark == marks.end()) return;
        marks[to] = mark->second;
        marks.erase(mark);
    }
    std::unique_ptr<OpenFile> Wrap(std::unique_ptr<OpenFile> file, const std::string& path, bool isInput)
    {
        if (!file) return nullptr;
        return std::make_unique<File>(*this, std::move(file), path, isInput);
    }

    std::set<Fault> m_faults;
    std::size_t m_longestRead;
    int m_aloneOpens = 0;
    int m_replaces = 0;
    int m_removals = 0;
};

// The caller of a conversion: notes what it is told, and asks it to stop where the faults say, at
// its question of the given number (GoOn and Begin alike, counted from 1), or once it has cancelled
// a read or write that blocked. Once asked, the stop stands.
class Caller final : public ConversionProgress {
public:
    Caller(std::set<Fault> faults, FaultyFileAccess& files, int stopAtQuestion = 0)
        : m_faults(std::move(faults)),
          m_files(files),
          m_stopAtQuestion(stopAtQuestion)
    {
    }

    struct Report {
        std::uint64_t bytesRead;
        std::uint64_t inputSize;
        bool inPlace;  // told while the output was written in place
    };
    std::vector<Report> reports;
    std::vector<bool> inPlaceTold;  // each start (true) and end (false) of a write in place, in turn
    int questions = 0;
    int firstUnstoppable = 0;  // the question that began the first step that cannot be stopped

    bool GoOn(std::uint64_t bytesRead, std::uint64_t inputSize) override
    {
        // Asked again without a block read since: a pause.
        const bool pause = bytesRead == (reports.empty() ? 0 : reports.back().bytesRead);
        reports.push_back({bytesRead, inputSize, m_inPlace});
        return Answer((Has(Fault::StopAtFirstBlock) && bytesRead > 0) ||
                      (Has(Fault::StopHalfWay) && bytesRead >= inputSize / 2) ||
                      (Has(Fault::StopAtLastBlock) && bytesRead == inputSize) ||
                      (Has(Fault::StopWhileWaiting) && pause));
    }
    bool Begin(ConversionStep step) override
    {
        if (!Answer(false)) return false;
        if (!MayStop(step) && firstUnstoppable == 0) firstUnstoppable = questions;
        if (step == ConversionStep::WritingInPlace) {
            inPlaceTold.push_back(true);
            m_inPlace = true;
        }
        return true;
    }
    void End(ConversionStep step) override
    {
        if (step != ConversionStep::WritingInPlace) return;
        inPlaceTold.push_back(false);
        m_inPlace = false;
    }
    void Cancellable(bool inside) override { m_files.cancellable = inside; }

private:
    bool Has(Fault fault) const { return m_faults.count(fault) != 0; }
    bool Answer(bool stop)
    {
        ++questions;
        m_stopped = m_stopped || stop || questions == m_stopAtQuestion || m_files.stopAskedMeanwhile;
        return !m_stopped;
    }

    std::set<Fault> m_faults;
    FaultyFileAccess& m_files;
    int m_stopAtQuestion;
    bool m_stopped = false;
    bool m_inPlace = false;
};

enum class OutputAfter {
    EarlierContent,
    Result,         // the result in a new file that took the output's name
    ResultInPlace,  // the result written into the earlier output's own file
    Removed,
    Emptied,
};

struct FaultCase {
    const char* name;
    std::set<Fault> faults;
    ConversionOutcome outcome;
    OutputAfter output;
    bool temporaryLeft = false;
    int pauses = 0;       // a wait for another program to let go, never for a lasting refusal
    bool marked = false;  // the output carries the input's mark of origin afterwards
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class FaultInjection : public ::testing::TestWithParam<FaultCase> {};

// Larger than one block, so that there are later reads and writes to fail.
Bytes Input()
{
    Bytes bytes(6 * kConversionBlockSize + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

const std::string kMark = "[ZoneTransfer]\r\nZoneId=3\r\n";

// The longest that a conversion may keep the dialog waiting for other programs: under 4 s, as
// docs/your-files.md says.
constexpr std::chrono::milliseconds kStatedLongestWait{4000};

TEST_P(FaultInjection, ReportsHonestlyAndLosesNothing)
{
    const FaultCase& c = GetParam();
    ScratchDir dir;
    const Bytes input = Input();
    const Bytes earlierOutput = {9, 9, 9};
    dir.Write("in.bin", input);
    FileIdentity earlier;
    if (!c.faults.contains(Fault::NoEarlierOutput)) {
        dir.Write("inchg.bin", earlierOutput);
        earlier = SystemFileAccess().OpenForReading(dir.PathOf("inchg.bin"))->Identity();
    }

    FaultyFileAccess files(c.faults, SIZE_MAX);
    Caller caller(c.faults, files);
    if (c.faults.contains(Fault::MarkedInput)) files.marks[dir.PathOf("in.bin")] = kMark;
    if (c.faults.contains(Fault::MarkedEarlierOutput)) files.marks[dir.PathOf("inchg.bin")] = "ZoneId=1";
    EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, files, &caller), c.outcome);
    EXPECT_EQ(files.openFiles, 0) << "every file opened is closed";
    EXPECT_EQ(files.pauses, c.pauses);
    EXPECT_LE(files.paused, kStatedLongestWait);
    EXPECT_EQ(dir.Read("in.bin"), input);
    switch (c.output) {
    case OutputAfter::EarlierContent: EXPECT_EQ(dir.Read("inchg.bin"), earlierOutput); break;
    case OutputAfter::Result:
    case OutputAfter::ResultInPlace: {
        EXPECT_EQ(dir.Read("inchg.bin"), testing::RotatedWords(input));
        const auto output = SystemFileAccess().OpenForReading(dir.PathOf("inchg.bin"));
        ASSERT_TRUE(output);
        EXPECT_EQ(SameFile(output->Identity(), earlier), c.output == OutputAfter::ResultInPlace);
        break;
    }
    case OutputAfter::Removed: EXPECT_FALSE(dir.Exists("inchg.bin")); break;
    case OutputAfter::Emptied: EXPECT_EQ(dir.Read("inchg.bin"), Bytes{}); break;
    }
    EXPECT_EQ(dir.Temporaries().size(), c.temporaryLeft ? 1u : 0u);
    // A conversion that ends converted has told its caller of the whole input, also where a stop was
    // asked on the way and could not be taken (the output written in place).
    if (c.outcome == ConversionOutcome::Converted) {
        ASSERT_FALSE(caller.reports.empty());
        EXPECT_GE(caller.reports.back().bytesRead, input.size()) << "told to the end";
    }
    // The caller takes no stop while the output is written in place: it is told so around every such
    // write, once, and the blocks written that way are told meanwhile.
    std::vector<bool> aroundEachWriteInPlace;
    for (const std::string& step : files.steps) {
        if (step != "write in place") continue;
        aroundEachWriteInPlace.insert(aroundEachWriteInPlace.end(), {true, false});
    }
    EXPECT_EQ(caller.inPlaceTold, aroundEachWriteInPlace);
    if (c.output == OutputAfter::ResultInPlace) {
        ASSERT_FALSE(caller.reports.empty());
        EXPECT_TRUE(caller.reports.back().inPlace) << "the last block, written in place";
    }
    // A stop may cancel a read of the input or a write of the temporary, and nothing else.
    for (const std::string& call : files.cancellableCalls) {
        EXPECT_TRUE(call == "read in.bin" || call == "write temporary") << call << " could be cancelled";
    }
    const auto mark = files.marks.find(dir.PathOf("inchg.bin"));
    if (c.marked) {
        EXPECT_TRUE(mark != files.marks.end() && mark->second == kMark) << "the input's mark";
    } else {
        EXPECT_TRUE(mark == files.marks.end()) << "no mark";
    }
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
        FaultCase{"TemporaryOutOfMemory", {TemporaryOutOfMemory}, OpenFailed, EarlierContent},
        FaultCase{"FirstRead", {FirstRead}, ReadFailed, EarlierContent},
        FaultCase{"LaterRead", {LaterRead}, ReadFailed, EarlierContent},
        FaultCase{"FirstWrite", {FirstWrite}, WriteFailed, EarlierContent},
        FaultCase{"LaterWrite", {LaterWrite}, WriteFailed, EarlierContent},
        FaultCase{"CloseInput", {CloseInput}, ReadFailed, EarlierContent},
        FaultCase{"CloseOutput", {CloseOutput}, WriteFailed, EarlierContent},
        FaultCase{"Replace", {Replace}, WriteFailed, EarlierContent},
        // A temporary left incomplete goes as it is closed; where the system cannot do that, it is
        // removed as any file is.
        FaultCase{
            "LaterWriteWithoutRemovalOnClose", {LaterWrite, NoRemovalOnClose}, WriteFailed, EarlierContent},
        FaultCase{"RemoveAfterWriteFailure", {LaterWrite, Remove}, WriteFailed, EarlierContent},
        FaultCase{"RemoveWithoutRemovalOnClose",
                  {LaterWrite, Remove, NoRemovalOnClose},
                  WriteFailed,
                  EarlierContent,
                  true},
        FaultCase{"KeepRefused", {KeepRefused}, WriteFailed, EarlierContent},
        // Any refusal of the usual name but its being taken leads to the short one; a folder that
        // takes neither (or no new file at all) has the output written in place.
        FaultCase{"FullNameRefused", {FullNameRefused}, Converted, Result},
        FaultCase{"BothNamesRefused", {FullNameRefused, ShortNameRefused}, Converted, ResultInPlace},
        FaultCase{"BothNamesRefusedAndInPlace",
                  {FullNameRefused, ShortNameRefused, OpenInPlace},
                  OpenFailed,
                  EarlierContent}),
    testing::CaseName());

// Every pause of one wait: the first look at the earlier output, the move, or the removal of the
// temporary.
constexpr int kWholeWait = static_cast<int>(kHolderPauses.size());

// Another program keeps the output open past the wait, sharing it: the output is written where it is.
INSTANTIATE_TEST_SUITE_P(
    InPlace,
    FaultInjection,
    ::testing::Values(
        FaultCase{"NoFault", {OutputInUse}, Converted, ResultInPlace, false, kWholeWait},
        FaultCase{"OpenInPlace", {OutputInUse, OpenInPlace}, OpenFailed, EarlierContent, false, kWholeWait},
        FaultCase{"Truncate", {OutputInUse, Truncate}, OpenFailed, EarlierContent, false, kWholeWait},
        FaultCase{"FirstRead", {OutputInUse, FirstRead}, ReadFailed, Removed, false, kWholeWait},
        FaultCase{"LaterWrite", {OutputInUse, LaterWrite}, WriteFailed, Removed, false, kWholeWait},
        FaultCase{"CloseInput", {OutputInUse, CloseInput}, ReadFailed, Removed, false, kWholeWait},
        FaultCase{"CloseOutput", {OutputInUse, CloseOutput}, WriteFailed, Removed, false, kWholeWait},
        FaultCase{"RemoveAfterWriteFailure",
                  {OutputInUse, LaterWrite, Remove},
                  WriteFailed,
                  Emptied,
                  false,
                  kWholeWait},
        FaultCase{"RemoveAfterReadFailure",
                  {OutputInUse, FirstRead, Remove},
                  ReadFailed,
                  Emptied,
                  false,
                  kWholeWait}),
    testing::CaseName());

// Another program holds a file that a step needs: it is waited out, bounded. Past the wait, an
// output that can still be written takes the result in place; the temporary goes either way. A
// refusal that no wait changes is not waited for.
INSTANTIATE_TEST_SUITE_P(
    Holders,
    FaultInjection,
    ::testing::Values(
        FaultCase{"OutputInUseBriefly", {OutputInUseBriefly}, Converted, Result, false, 2},
        FaultCase{"ReplaceHeldOnce", {ReplaceHeldOnce}, Converted, Result, false, 1},
        FaultCase{"OutputHeldPastTheWait", {OutputHeld}, Converted, ResultInPlace, false, kWholeWait},
        FaultCase{"OutputHeldAndNotWritable",
                  {OutputHeld, OpenInPlace},
                  WriteFailed,
                  EarlierContent,
                  false,
                  kWholeWait},
        FaultCase{"OutputLocked", {OutputLocked}, Converted, ResultInPlace},
        FaultCase{"TemporaryLocked", {Replace, Remove}, WriteFailed, EarlierContent, true},
        // The wait is long enough for a holder that lets go after a second.
        FaultCase{"TemporaryHeldForASecond", {TemporaryHeldForASecond}, Converted, Result, false, kWholeWait},
        FaultCase{
            "TemporaryHeldPastTheWait", {TemporaryHeld}, WriteFailed, EarlierContent, true, 2 * kWholeWait},
        FaultCase{"RemoveHeldOnce",
                  {LaterWrite, RemoveHeldOnce, NoRemovalOnClose},
                  WriteFailed,
                  EarlierContent,
                  false,
                  1}),
    testing::CaseName());

// A result of a file marked as downloaded carries the mark, or is not made.
INSTANTIATE_TEST_SUITE_P(
    MarkOfOrigin,
    FaultInjection,
    ::testing::Values(
        FaultCase{"Carried", {MarkedInput}, Converted, Result, false, 0, true},
        FaultCase{
            "CarriedInPlace", {MarkedInput, OutputInUse}, Converted, ResultInPlace, false, kWholeWait, true},
        FaultCase{"EarlierOutputsOwnGoesWithIt", {MarkedEarlierOutput}, Converted, Result},
        FaultCase{"Refused", {MarkedInput, SetMark}, WriteFailed, EarlierContent},
        FaultCase{"RefusedInPlace",
                  {MarkedInput, SetMark, OutputInUse},
                  WriteFailed,
                  EarlierContent,
                  false,
                  kWholeWait},
        FaultCase{"Unreadable", {UnreadableMark}, WriteFailed, EarlierContent}),
    testing::CaseName());

// Stopped by its caller, the conversion ends as a failure does, wherever it is, except where it
// writes in place: there it goes on, since a cut output would be lost, and a read or write that
// fails meanwhile is the failure it is.
INSTANTIATE_TEST_SUITE_P(
    Stopping,
    FaultInjection,
    ::testing::Values(
        FaultCase{"AtTheFirstBlock", {StopAtFirstBlock}, Stopped, EarlierContent},
        FaultCase{"HalfWay", {StopHalfWay}, Stopped, EarlierContent},
        FaultCase{"AtTheLastBlock", {StopAtLastBlock}, Stopped, EarlierContent},
        FaultCase{"HalfWayWithoutEarlierOutput", {StopHalfWay, NoEarlierOutput}, Stopped, Removed},
        // The temporary is then removed as any file is.
        FaultCase{"HalfWayWithoutRemovalOnClose", {StopHalfWay, NoRemovalOnClose}, Stopped, EarlierContent},
        FaultCase{"HalfWayWithoutRemovalOnCloseOrEarlierOutput",
                  {StopHalfWay, NoRemovalOnClose, NoEarlierOutput},
                  Stopped,
                  Removed},
        // A read or write that blocks is cancelled by the stop, and fails: that is the stop.
        FaultCase{"ReadCancelled", {ReadCancelled}, Stopped, EarlierContent},
        FaultCase{"WriteCancelled", {WriteCancelled}, Stopped, EarlierContent},
        FaultCase{"WriteCancelledWithoutRemovalOnCloseOrEarlierOutput",
                  {WriteCancelled, NoRemovalOnClose, NoEarlierOutput},
                  Stopped,
                  Removed},
        FaultCase{
            "WaitingForTheEarlierOutput", {OutputInUseBriefly, StopWhileWaiting}, Stopped, EarlierContent},
        FaultCase{"WaitingToReplace", {ReplaceHeldOnce, StopWhileWaiting}, Stopped, EarlierContent},
        FaultCase{
            "InPlaceGoesOn", {OutputInUse, StopAtFirstBlock}, Converted, ResultInPlace, false, kWholeWait},
        FaultCase{"InPlaceReadFailingAfterTheStop",
                  {OutputInUse, StopAtFirstBlock, LaterRead},
                  ReadFailed,
                  Removed,
                  false,
                  kWholeWait},
        FaultCase{"InPlaceWriteFailingAfterTheStop",
                  {OutputInUse, StopAtFirstBlock, LaterWrite},
                  WriteFailed,
                  Removed,
                  false,
                  kWholeWait},
        // A call that no stop cancels fails for a reason of its own, whatever was asked meanwhile.
        FaultCase{"OpenFailingDuringTheStop", {OpenInput, StopDuringFailure}, OpenFailed, EarlierContent},
        FaultCase{"MarkFailingDuringTheStop",
                  {MarkedInput, SetMark, StopDuringFailure},
                  WriteFailed,
                  EarlierContent}),
    testing::CaseName());

// Until a step that cannot be stopped has begun, nothing of the output has been touched, and a stop
// asked at any question of the conversion's is honoured: the earlier output keeps its content, and
// nothing is left. Each of these ways to the output is stopped at every question before it.
struct UntouchedCase {
    const char* name;
    std::set<Fault> faults;
    friend void PrintTo(const UntouchedCase& c, std::ostream* os) { *os << c.name; }
};

class StopBeforeTheOutputIsTouched : public ::testing::TestWithParam<UntouchedCase> {};

TEST_P(StopBeforeTheOutputIsTouched, IsHonouredAtEveryQuestion)
{
    const UntouchedCase& c = GetParam();
    ScratchDir dir;
    const Bytes input = Input();
    const Bytes earlierOutput = {9, 9, 9};
    dir.Write("in.bin", input);
    dir.Write("inchg.bin", earlierOutput);
    FaultyFileAccess unstopped(c.faults, SIZE_MAX);
    Caller counting(c.faults, unstopped);
    ConvertFile(dir.PathOf("in.bin"), {}, unstopped, &counting);
    ASSERT_GT(counting.firstUnstoppable, 0) << "the output was never touched";
    dir.Write("inchg.bin", earlierOutput);

    for (int question = 1; question <= counting.firstUnstoppable; ++question) {
        FaultyFileAccess files(c.faults, SIZE_MAX);
        Caller caller(c.faults, files, question);
        EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, files, &caller), Stopped) << "question " << question;
        EXPECT_EQ(files.openFiles, 0);
        EXPECT_EQ(dir.Read("inchg.bin"), earlierOutput) << "question " << question;
        EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{}) << "question " << question;
        for (const std::string& step : files.steps) {
            EXPECT_TRUE(step != "write in place" && step != "replace") << step << ", question " << question;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    StopBeforeTheOutputIsTouched,
    ::testing::Values(UntouchedCase{"ThroughTheTemporary", {}},
                      // Held past the wait, sharing it: written in place next.
                      UntouchedCase{"EarlierOutputHeldSharingIt", {OutputInUse}},
                      UntouchedCase{"EarlierOutputHeldNotSharingIt", {OutputInUse, OpenInPlace}},
                      UntouchedCase{"BothTemporaryNamesRefused", {FullNameRefused, ShortNameRefused}},
                      // The move held past its wait: copied into place next.
                      UntouchedCase{"MoveHeld", {OutputHeld}}),
    testing::CaseName());

// The caller is told of each block read, never of less: the bytes read so far, up to the input's
// length, which it is told from the start.
TEST(Progress, GrowsBlockByBlockToTheInputsLength)
{
    ScratchDir dir;
    const Bytes input = Input();
    dir.Write("in.bin", input);
    for (const std::size_t longestRead : {SIZE_MAX, std::size_t{4093}}) {
        FaultyFileAccess files({}, longestRead);
        Caller caller({}, files);
        ASSERT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, files, &caller), Converted);
        ASSERT_FALSE(caller.reports.empty());
        // Each read but the last, which finds the end, brought a block.
        EXPECT_EQ(caller.reports.size(), static_cast<std::size_t>(files.inputReads - 1)) << longestRead;
        for (std::size_t i = 0; i < caller.reports.size(); ++i) {
            EXPECT_EQ(caller.reports[i].inputSize, input.size());
            if (i > 0) {
                EXPECT_GT(caller.reports[i].bytesRead, caller.reports[i - 1].bytesRead);
            }
        }
        EXPECT_EQ(caller.reports.back().bytesRead, input.size());
    }
}

// What protects the earlier output is the result's from its creation on, before a byte of it is
// written, and the mark goes on while the temporary can still be opened again; what hides it, only
// once it is complete, so that a temporary left behind can be seen. Until it is complete, the
// temporary goes with the program however that ends.
TEST(ResultSteps, ProtectionFirstHidingLast)
{
    ScratchDir dir;
    dir.Write("in.bin", {1, 2});
    dir.Write("inchg.bin", {9});
    FaultyFileAccess files({MarkedInput}, SIZE_MAX);
    files.marks[dir.PathOf("in.bin")] = kMark;
    ASSERT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, files), Converted);
    EXPECT_EQ(files.steps,
              (std::vector<std::string>{"create, protected as inchg.bin",
                                        "mark temporary",
                                        "remove on close temporary",
                                        "first write to temporary",
                                        "keep on close temporary",
                                        "attributes of inchg.bin to temporary",
                                        "replace"}));

    FaultyFileAccess held({Replace, Remove}, SIZE_MAX);
    ASSERT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, held), WriteFailed);
    ASSERT_FALSE(held.steps.empty());
    EXPECT_EQ(held.steps.back(), "unhide temporary");
}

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

    FaultyFileAccess tooLong({FullNameRefused}, SIZE_MAX);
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
