// The conversion over random inputs, in a small file system held in memory, served in reads of
// sizes the fuzz data chooses (so lone bytes are carried across blocks). The fuzz data also chooses
// whether an earlier output exists, whether another program keeps it open, whether the folder takes
// new files, whether the input carries a mark of origin, and at most one fault at a point of its
// choosing, among them another program holding the output or the temporary for a number of tries,
// and whether the caller asks the conversion to stop, at which of its questions. The outcome must name
// the fault (or the stop, where the conversion could still stop), the output's name must hold the
// word-at-a-time rotation, with the input's mark exactly where it has one, or what it held before (or
// nothing, where the output had to be written in place), and no file may be left open or behind.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "holder_wait.h"
#include "rotated_words.h"
#include "word_rotation.h"

namespace quorvane::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Fault {
    None,
    OpenInput,
    OpenOutput,
    CreateTemporary,
    OpenInPlace,
    Truncate,
    Read,
    Write,
    CloseInput,
    CloseOutput,
    Replace,
    OutputHeld,      // the first faultyCall replacements are refused; past the wait, written in place
    TemporaryHeld,   // the first faultyCall replacements and removals are refused
    OutputLookedAt,  // the first faultyCall looks at the earlier output find it in use
    OutputLocked,    // the earlier output may not be deleted: written in place at once
    Mark,            // the result cannot be given the input's mark
    kMaxValue = Mark
};

// How often the last step is tried before it is given up: once, then after every pause.
constexpr unsigned kTries = kHolderPauses.size() + 1;

struct Plan {
    Fault fault = Fault::None;
    unsigned faultyCall = 1;  // which read or write fails, or how many tries another program holds up
    std::size_t readSizes[3] = {1, 1, 1};
    bool outputExists = true;
    bool outputInUse = false;  // another program has the earlier output open, sharing it
    bool folderTakesNewFiles = true;
    bool inputMarked = false;     // the input came from the internet
    bool removesOnClose = true;   // the system can remove a file as it is closed
    unsigned stopAtQuestion = 0;  // the caller's question to which it answers "stop"; 0: none
};

// The conversion's caller, asking it to stop where the plan says.
class Caller final : public ConversionProgress {
public:
    explicit Caller(unsigned stopAtQuestion) : m_stopAtQuestion(stopAtQuestion) {}

    bool askedToStop = false;

    bool GoOn(std::uint64_t, std::uint64_t) override { return Ask(); }
    bool Begin(ConversionStep) override { return Ask(); }

private:
    bool Ask()
    {
        askedToStop = askedToStop || ++m_questions == m_stopAtQuestion;
        return !askedToStop;
    }

    unsigned m_stopAtQuestion;
    unsigned m_questions = 0;
};

const std::string kInputPath = "in.bin";
const std::string kOutputPath = "inchg.bin";
const Bytes kEarlierOutput(3, 0x5A);
const std::string kMark = "[ZoneTransfer]\r\nZoneId=3\r\n";

struct StoredFile {
    Bytes content;
    std::uint8_t number;
};

FileIdentity IdentityOf(std::uint8_t number)
{
    FileIdentity identity;
    identity.volume = 1;
    identity.id[0] = number;
    return identity;
}

class MemoryFileAccess final : public FileAccess {
public:
    MemoryFileAccess(Plan chosen, const Bytes& input) : plan(chosen)
    {
        stored[kInputPath] = {input, m_lastNumber++};
        if (plan.outputExists) stored[kOutputPath] = {kEarlierOutput, m_lastNumber++};
        if (plan.inputMarked) marks[kInputPath] = kMark;
    }

    const Plan plan;
    std::map<std::string, StoredFile> stored;
    std::map<std::string, std::string> marks;  // which moves and goes with its file, as a stream
    std::optional<Fault> fired;
    int openFiles = 0;
    unsigned pauses = 0;

    std::unique_ptr<OpenFile> OpenForReading(const std::string& path) override
    {
        Require(path == kInputPath || IsTemporary(path),
                "something other than the input or a result was read");
        if (path == kInputPath && Fire(Fault::OpenInput)) return nullptr;
        return std::make_unique<File>(*this, path, true);
    }
    WriteOpen OpenForWriting(const std::string& path, WriteOpening how) override
    {
        Require(path != kInputPath, "the input was opened for writing");
        const bool exists = stored.contains(path);
        switch (how) {
        case WriteOpening::Alone:
            Require(path == kOutputPath, "an open alone of something other than the output");
            if (!exists) return {nullptr, WriteRefusal::Missing};
            if (Fire(Fault::OpenOutput)) return {};
            if (plan.outputInUse || HeldUp(Fault::OutputLookedAt, m_looks))
                return {nullptr, WriteRefusal::InUse};
            break;
        case WriteOpening::Shared:
            Require(path == kOutputPath, "something other than the output written in place");
            if (Fire(Fault::OpenInPlace)) return {};
            if (!exists) stored[path] = {{}, m_lastNumber++};
            break;
        }
        return {std::make_unique<File>(*this, path, false)};
    }
    WriteOpen CreateNew(const std::string& path, const std::string& model) override
    {
        Require(IsTemporary(path), "a temporary not named after the output or the program");
        Require(model == (plan.outputExists ? kOutputPath : ""),
                "a temporary protected as something other than the earlier output");
        if (stored.contains(path)) return {nullptr, WriteRefusal::Taken};
        if (!plan.folderTakesNewFiles || Fire(Fault::CreateTemporary)) return {};
        stored[path] = {{}, m_lastNumber++};
        return {std::make_unique<File>(*this, path, false)};
    }
    void CopyAttributes(const std::string& from, const std::string& to) noexcept override
    {
        Require(from == kOutputPath && stored.contains(from) && IsTemporary(to),
                "attributes were copied other than from the earlier output to a temporary");
    }
    void Unhide(const std::string& path) noexcept override
    {
        Require(stored.contains(path) && IsTemporary(path),
                "something other than a temporary left was unhidden");
    }
    ZoneMark ZoneMarkOf(const std::string& path, const FileIdentity&) override
    {
        Require(path == kInputPath, "a mark looked for on something other than the input");
        if (!plan.inputMarked) return {};
        return {ZoneMark::State::Present, kMark};
    }
    bool SetZoneMark(const std::string& path, const std::string& text) override
    {
        Require(plan.inputMarked && text == kMark, "a mark other than the input's was given");
        Require(stored.contains(path) && (path == kOutputPath || IsTemporary(path)),
                "a mark given to something other than the output or a temporary");
        if (Fire(Fault::Mark)) return false;
        marks[path] = text;
        return true;
    }
    FileChange Replace(const std::string& from, const std::string& to) override
    {
        Require(to == kOutputPath && stored.contains(from) && IsTemporary(from),
                "something other than a temporary replaced the output");
        Require(openFiles == 0, "a file was replaced while open");
        Require(!plan.outputInUse || !stored.contains(to), "an output held by another program was replaced");
        if (Fire(Fault::Replace)) return FileChange::Failed;
        if (HeldUp(Fault::OutputHeld, m_replaces)) return FileChange::TargetHeld;
        if (HeldUp(Fault::TemporaryHeld, m_replaces)) return FileChange::FileHeld;
        if (Fire(Fault::OutputLocked) && stored.contains(to)) return FileChange::TargetLocked;
        stored[to] = stored[from];
        stored.erase(from);
        marks.erase(to);
        if (marks.contains(from)) marks[to] = marks[from];
        marks.erase(from);
        return FileChange::Done;
    }
    FileChange Remove(const std::string& path, const FileIdentity& identity) noexcept override
    {
        const auto file = stored.find(path);
        Require(file != stored.end() && SameFile(IdentityOf(file->second.number), identity),
                "something other than the file written was removed");
        if (IsTemporary(path) && HeldUp(Fault::TemporaryHeld, m_removals)) return FileChange::FileHeld;
        stored.erase(file);
        marks.erase(path);
        return FileChange::Done;
    }
    void Pause(std::chrono::milliseconds) noexcept override { ++pauses; }
    unsigned long ProcessId() const override { return 42; }

private:
    class File final : public OpenFile {
    public:
        File(MemoryFileAccess& disk, std::string path, bool isInput)
            : m_disk(disk),
              m_path(std::move(path)),
              m_identity(IdentityOf(disk.stored.at(m_path).number)),
              m_isInput(isInput)
        {
            ++m_disk.openFiles;
        }
        ~File() override
        {
            if (m_open) --m_disk.openFiles;
        }

        const FileIdentity& Identity() const override { return m_identity; }
        bool OnDisk() const override { return true; }
        std::optional<std::uint64_t> Size() const override { return m_disk.stored.at(m_path).content.size(); }

        std::optional<std::size_t> Read(std::span<std::byte> buffer) override
        {
            Require(m_open && m_isInput, "a read from the output or from a closed file");
            Require(!buffer.empty(), "a read into an empty buffer cannot tell the end of the file");
            const std::size_t call = ++m_calls;
            if (m_disk.Fire(Fault::Read, call)) return std::nullopt;
            const Bytes& input = Content();
            const std::size_t size =
                std::min({buffer.size(), m_disk.plan.readSizes[call % 3], input.size() - m_position});
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(m_position),
                        size,
                        reinterpret_cast<std::uint8_t*>(buffer.data()));
            m_position += size;
            return size;
        }
        bool Write(std::span<const std::byte> bytes) override
        {
            Require(m_open && !m_isInput, "a write to the input or to a closed file");
            Require(m_empty, "a write before the earlier output was cut");
            if (m_disk.Fire(Fault::Write, ++m_calls)) return false;
            const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
            Content().insert(Content().end(), first, first + bytes.size());
            return true;
        }
        bool Truncate() override
        {
            Require(m_open && !m_isInput, "the input or a closed file was truncated");
            // As on the system, an empty file is left alone.
            if (Content().empty()) return true;
            if (m_disk.Fire(Fault::Truncate)) return false;
            Content().clear();
            m_empty = true;
            return true;
        }
        bool DeleteOnClose(bool remove) override
        {
            Require(m_open && IsTemporary(m_path),
                    "something other than an open temporary was to be removed");
            if (!m_disk.plan.removesOnClose) return false;
            m_dueForRemoval = remove;
            return true;
        }
        bool Close() override
        {
            Require(m_open, "a file was closed twice");
            m_open = false;
            --m_disk.openFiles;
            if (m_dueForRemoval) {
                m_disk.stored.erase(m_path);
                m_disk.marks.erase(m_path);
            }
            return !m_disk.Fire(m_isInput ? Fault::CloseInput : Fault::CloseOutput);
        }

    private:
        Bytes& Content() { return m_disk.stored.at(m_path).content; }

        MemoryFileAccess& m_disk;
        std::string m_path;
        FileIdentity m_identity;
        bool m_isInput;
        bool m_open = true;
        bool m_dueForRemoval = false;
        bool m_empty = Content().empty();  // or cut since it was opened
        std::size_t m_calls = 0;
        std::size_t m_position = 0;
    };

    static bool IsTemporary(const std::string& path)
    {
        return path.starts_with(kOutputPath + ".quorvane-") || path.starts_with("quorvane-");
    }

    // Another program holds a file for the first faultyCall tries; it has its way once it
    // outlasts them all.
    bool HeldUp(Fault fault, unsigned& tries)
    {
        if (plan.fault != fault || ++tries > plan.faultyCall) return false;
        if (tries == kTries) fired = fault;
        return true;
    }

    // Reads and writes are counted; the other faults happen at their one chance.
    bool Fire(Fault fault, std::optional<std::size_t> call = std::nullopt)
    {
        if (fault != plan.fault || (call && *call != plan.faultyCall)) return false;
        fired = fault;
        return true;
    }

    std::uint8_t m_lastNumber = 1;
    unsigned m_looks = 0;
    unsigned m_replaces = 0;
    unsigned m_removals = 0;
};

ConversionOutcome ExpectedOutcome(std::optional<Fault> fired)
{
    if (!fired) return ConversionOutcome::Converted;
    switch (*fired) {
    case Fault::CreateTemporary:  // the short name is taken instead
    case Fault::OutputHeld:
    case Fault::OutputLookedAt:
    case Fault::OutputLocked: break;
    case Fault::OpenInput:
    case Fault::OpenOutput:
    case Fault::OpenInPlace:
    case Fault::Truncate: return ConversionOutcome::OpenFailed;
    case Fault::Read:
    case Fault::CloseInput: return ConversionOutcome::ReadFailed;
    case Fault::Write:
    case Fault::CloseOutput:
    case Fault::Replace:
    case Fault::TemporaryHeld:
    case Fault::Mark: return ConversionOutcome::WriteFailed;
    case Fault::None: break;
    }
    return ConversionOutcome::Converted;
}

void CheckConversion(FuzzedDataProvider& data)
{
    Plan plan;
    plan.fault = data.ConsumeEnum<Fault>();
    plan.faultyCall = data.ConsumeIntegralInRange<unsigned>(1, kTries + 2);
    for (std::size_t& size : plan.readSizes) size = data.ConsumeIntegralInRange<std::size_t>(1, 600);
    plan.outputExists = data.ConsumeBool();
    plan.outputInUse = data.ConsumeBool();
    plan.folderTakesNewFiles = data.ConsumeBool();
    plan.inputMarked = data.ConsumeBool();
    plan.removesOnClose = data.ConsumeBool();
    plan.stopAtQuestion = data.ConsumeIntegralInRange<unsigned>(0, 12);

    const Bytes input = data.ConsumeRemainingBytes<std::uint8_t>();
    MemoryFileAccess files(plan, input);
    Caller caller(plan.stopAtQuestion);
    const ConversionOutcome outcome = ConvertFile(kInputPath, {}, files, &caller);

    Require(files.openFiles == 0, "a file was left open");
    // At most three waits: the first look at the output, the move, the removal of the temporary.
    Require(files.pauses <= 3 * (kTries - 1), "another program was waited for past the bound");
    // A stop may come before the fault or after it, and is not heeded while the output is written in
    // place: either outcome may then be the one.
    Require(outcome == ExpectedOutcome(files.fired) ||
                (caller.askedToStop && outcome == ConversionOutcome::Stopped),
            "the outcome names neither the fault that happened nor the stop");
    Require(caller.askedToStop || outcome != ConversionOutcome::Stopped,
            "a conversion stopped that no one stopped");
    Require(files.stored.at(kInputPath).content == input, "the input was changed");
    // A temporary held past both waits stays; nothing else may.
    const std::size_t expectedFiles = (outcome == ConversionOutcome::Converted || plan.outputExists ? 2 : 1) +
        (files.fired == Fault::TemporaryHeld ? 1 : 0);
    const bool inPlace = (plan.outputExists && plan.outputInUse) || !plan.folderTakesNewFiles;
    const auto output = files.stored.find(kOutputPath);
    switch (outcome) {
    case ConversionOutcome::Converted:
        Require(output != files.stored.end() && output->second.content == testing::RotatedWords(input),
                "the output is not the word-at-a-time rotation");
        Require(files.marks.contains(kOutputPath) == plan.inputMarked,
                "the output's mark is not the input's");
        break;
    case ConversionOutcome::OpenFailed:
        Require(plan.outputExists ? output->second.content == kEarlierOutput : output == files.stored.end(),
                "a failed open changed the earlier output");
        break;
    // Stopped before anything was written in place, or before the move.
    case ConversionOutcome::Stopped:
        Require(plan.outputExists ? output->second.content == kEarlierOutput : output == files.stored.end(),
                "a stopped conversion changed the earlier output");
        break;
    case ConversionOutcome::ReadFailed:
    case ConversionOutcome::WriteFailed:
        // A refused mark stops a write in place before it begins.
        if (inPlace && files.fired != Fault::Mark) {
            Require(output == files.stored.end(), "an incomplete output written in place was left behind");
            Require(files.stored.size() == 1, "a file was left behind");
            return;
        }
        Require(plan.outputExists ? output->second.content == kEarlierOutput : output == files.stored.end(),
                "a failed conversion changed the earlier output");
        break;
    }
    Require(files.stored.size() == expectedFiles, "a temporary was left behind");
}

}  // namespace
}  // namespace quorvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    quorvane::fuzz::CheckConversion(provider);
    return 0;
}
