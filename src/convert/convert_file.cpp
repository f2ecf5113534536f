#include <memory>
#include <new>

#include "holder_wait.h"
#include "output_naming.h"
#include "word_rotation.h"

namespace quorvane {
namespace {

// A name left behind by a killed run, under a process id that has since come back, is passed over;
// this many of them in one folder mean something else is wrong.
constexpr unsigned kTemporaryAttempts = 100;

// What a block goes through on its way to the output.
using BlockShape = void (*)(std::span<std::byte>);

void KeepAsIs(std::span<std::byte>) {}

// What the caller is told of how far the conversion has got, and whether it still wants it. Once
// told to stop, it stays stopped.
class Progress {
public:
    Progress(ConversionProgress* listener, std::uint64_t inputSize)
        : m_listener(listener),
          m_inputSize(inputSize)
    {
    }

    // Tells of a block read; false when the caller wants no more.
    bool Read(std::size_t bytes)
    {
        m_bytesRead += bytes;
        return GoOn();
    }
    // The caller is told on after a stop, so that a conversion that cannot stop goes on showing how
    // far it has got.
    bool GoOn()
    {
        if (m_listener != nullptr && !m_listener->GoOn(m_bytesRead, m_inputSize)) m_stopped = true;
        return !m_stopped;
    }
    bool Stopped() const { return m_stopped; }

    // False, and the step does not begin, where a stop has been asked.
    bool Begin(ConversionStep step)
    {
        if (!m_stopped && m_listener != nullptr && !m_listener->Begin(step)) m_stopped = true;
        return !m_stopped;
    }
    void End(ConversionStep step)
    {
        if (m_listener != nullptr) m_listener->End(step);
    }

    // A read or write, which the caller may cancel where the step allows it.
    template <class Call> auto Transfer(ConversionStep step, Call call)
    {
        const bool cancellable = step == ConversionStep::WritingTemporary && m_listener != nullptr;
        if (cancellable) m_listener->Cancellable(true);
        const auto result = call();
        if (cancellable) m_listener->Cancellable(false);
        return result;
    }

private:
    ConversionProgress* m_listener;
    std::uint64_t m_inputSize;
    std::uint64_t m_bytesRead = 0;
    bool m_stopped = false;
};

// Copies the source to the output in blocks, shaping every whole word. A lone byte at the end of a
// block waits at the front of the buffer for its partner; at the end of the file it is dropped.
// Each block read is told; where the step may be stopped, the copy ends there if the caller says so.
ConversionOutcome CopyBlocks(OpenFile& source,
                             OpenFile& output,
                             std::span<std::byte> buffer,
                             BlockShape shape,
                             Progress& progress,
                             ConversionStep step)
{
    const bool stoppable = MayStop(step);
    // A read or write that fails once a stop has been asked may be the stop itself, cancelled where
    // it blocked.
    const auto failed = [&](ConversionOutcome failure) {
        return stoppable && !progress.GoOn() ? ConversionOutcome::Stopped : failure;
    };
    std::size_t carried = 0;
    for (;;) {
        const std::optional<std::size_t> received =
            progress.Transfer(step, [&] { return source.Read(buffer.subspan(carried)); });
        if (!received) return failed(ConversionOutcome::ReadFailed);
        if (*received == 0) return ConversionOutcome::Converted;
        if (!progress.Read(*received) && stoppable) return ConversionOutcome::Stopped;

        const std::size_t filled = carried + *received;
        const std::span<std::byte> words = buffer.first(filled & ~std::size_t{1});
        shape(words);
        if (!progress.Transfer(step, [&] { return output.Write(words); }))
            return failed(ConversionOutcome::WriteFailed);

        carried = filled - words.size();
        if (carried != 0) buffer[0] = buffer[words.size()];
    }
}

// Closes both files; a close that fails spoils a conversion that had gone well.
ConversionOutcome CloseBoth(ConversionOutcome outcome, OpenFile& source, OpenFile& output)
{
    const bool sourceClosed = source.Close();
    const bool outputClosed = output.Close();
    if (outcome == ConversionOutcome::Converted && !outputClosed) return ConversionOutcome::WriteFailed;
    if (outcome == ConversionOutcome::Converted && !sourceClosed) return ConversionOutcome::ReadFailed;
    return outcome;
}

// Gives the file written the input's mark of origin, so that a result of a downloaded file is
// never without the warning that its input carries.
bool CarryZoneMark(const ZoneMark& mark, const std::string& path, FileAccess& files)
{
    switch (mark.state) {
    case ZoneMark::State::None: return true;
    case ZoneMark::State::Present: return files.SetZoneMark(path, mark.text);
    case ZoneMark::State::Unreadable: return false;
    }
    return false;
}

// The input with what the result takes from it besides its content, and who is told of its reading.
struct Source {
    OpenFile& file;
    const ZoneMark& mark;
    Progress& progress;
};

// Writes over the output itself, where it cannot be replaced as a whole: from the input, rotated,
// or from a finished result as it is. An incomplete output must not be taken for a result: it is
// emptied while still open, in case its removal is refused (another program holding it without
// sharing deletion), then removed if it is still the file we wrote. An earlier output that cannot
// be given the input's mark is kept as it was; an output that the open made is removed.
ConversionOutcome Overwrite(Source source,
                            BlockShape shape,
                            const std::string& outputPath,
                            bool replacing,
                            FileAccess& files,
                            std::span<std::byte> buffer)
{
    const std::unique_ptr<OpenFile> output = files.OpenForWriting(outputPath, WriteOpening::Shared).file;
    // Opened without truncation, so that a name leading back to the source is caught before a byte
    // of it is lost.
    if (!output || SameFile(output->Identity(), source.file.Identity())) return ConversionOutcome::OpenFailed;
    if (!CarryZoneMark(source.mark, outputPath, files)) {
        output->Close();
        if (!replacing) files.Remove(outputPath, output->Identity());
        return ConversionOutcome::WriteFailed;
    }
    if (!output->Truncate()) return ConversionOutcome::OpenFailed;

    ConversionOutcome outcome =
        CopyBlocks(source.file, *output, buffer, shape, source.progress, ConversionStep::WritingInPlace);
    if (outcome != ConversionOutcome::Converted) output->Truncate();
    outcome = CloseBoth(outcome, source.file, *output);
    if (outcome != ConversionOutcome::Converted) files.Remove(outputPath, output->Identity());
    return outcome;
}

// Overwrite, begun only where no stop has been asked, and then never stopped, since that would leave
// a cut output.
ConversionOutcome WriteInPlace(Source source,
                               BlockShape shape,
                               const std::string& outputPath,
                               bool replacing,
                               FileAccess& files,
                               std::span<std::byte> buffer)
{
    if (!source.progress.Begin(ConversionStep::WritingInPlace)) return ConversionOutcome::Stopped;
    const ConversionOutcome outcome = Overwrite(source, shape, outputPath, replacing, files, buffer);
    source.progress.End(ConversionStep::WritingInPlace);
    return outcome;
}

// A new file beside the output, under a name of its own that says what it is, protected as the
// earlier output is, if there is one. Where the system refuses the usual name for anything but its
// being taken (a path or a name too long, which Windows tells in several ways), the short form is
// tried.
WriteOpen CreateTemporary(const std::string& outputPath,
                          bool replacing,
                          const LeadByteSet& leadBytes,
                          FileAccess& files,
                          std::string& temporaryPath)
{
    const std::string model = replacing ? outputPath : std::string{};
    for (const TemporaryForm form : {TemporaryForm::Full, TemporaryForm::Short}) {
        for (unsigned attempt = 1; attempt <= kTemporaryAttempts; ++attempt) {
            temporaryPath = TemporaryPathFor(outputPath, leadBytes, form, files.ProcessId(), attempt);
            WriteOpen created = files.CreateNew(temporaryPath, model);
            if (created.file || created.refusal == WriteRefusal::Unprotected) return created;
            if (created.refusal != WriteRefusal::Taken) break;
        }
    }
    return {};
}

// The temporary's content. Until it is complete, the system is to remove the temporary as it is
// closed, so that a program ended part way leaves nothing behind under a temporary name; where the
// system cannot, a temporary left by a failure is removed as any file is.
struct TemporaryWritten {
    ConversionOutcome outcome;
    bool removedOnClose;
};

TemporaryWritten
WriteTemporary(OpenFile& source, OpenFile& temporary, std::span<std::byte> buffer, Progress& progress)
{
    if (!progress.Begin(ConversionStep::WritingTemporary)) return {ConversionOutcome::Stopped, false};
    const bool dueForRemoval = temporary.DeleteOnClose(true);
    const ConversionOutcome outcome =
        CopyBlocks(source, temporary, buffer, RotateWords, progress, ConversionStep::WritingTemporary);
    progress.End(ConversionStep::WritingTemporary);
    if (outcome != ConversionOutcome::Converted || !dueForRemoval) return {outcome, dueForRemoval};
    if (!temporary.DeleteOnClose(false)) return {ConversionOutcome::WriteFailed, true};
    return {outcome, false};
}

// The finished result, copied over the earlier output where that cannot be replaced but can be
// written (a viewer that shares writing, a user who may change the file but not delete it). The
// earlier output is only touched once it has opened for writing.
ConversionOutcome CopyIntoPlace(const std::string& temporaryPath,
                                const FileIdentity& temporary,
                                Source input,
                                const std::string& outputPath,
                                FileAccess& files,
                                std::span<std::byte> buffer)
{
    const std::unique_ptr<OpenFile> result = files.OpenForReading(temporaryPath);
    if (!result || !SameFile(result->Identity(), temporary)) return ConversionOutcome::WriteFailed;
    // The input has been read whole: the caller is told of the result's reading as past its end.
    const ConversionOutcome outcome =
        WriteInPlace({*result, input.mark, input.progress}, KeepAsIs, outputPath, true, files, buffer);
    return outcome == ConversionOutcome::OpenFailed ? ConversionOutcome::WriteFailed : outcome;
}

// Writes the whole result beside the output and only then puts it in the output's place, so that
// the output's name never holds a partial result, however the program ends. A program that holds
// either file for a moment is waited out, bounded. Stopped before the move, it ends as a failure
// does: the earlier output kept, the temporary removed.
ConversionOutcome ConvertThroughTemporary(Source input,
                                          const std::string& outputPath,
                                          bool replacing,
                                          const LeadByteSet& leadBytes,
                                          FileAccess& files,
                                          std::span<std::byte> buffer)
{
    std::string temporaryPath;
    WriteOpen created = CreateTemporary(outputPath, replacing, leadBytes, files, temporaryPath);
    // A result that would be more open than the earlier output is not made.
    if (created.refusal == WriteRefusal::Unprotected) return ConversionOutcome::OpenFailed;
    const std::unique_ptr<OpenFile> temporary = std::move(created.file);
    // A folder may let its files be changed but no file be added.
    if (!temporary) return WriteInPlace(input, RotateWords, outputPath, replacing, files, buffer);

    // The mark goes first: a file that the system is to remove can no longer be opened.
    const TemporaryWritten written = CarryZoneMark(input.mark, temporaryPath, files)
        ? WriteTemporary(input.file, *temporary, buffer, input.progress)
        : TemporaryWritten{ConversionOutcome::WriteFailed, false};
    ConversionOutcome outcome = CloseBoth(written.outcome, input.file, *temporary);
    if (written.removedOnClose) return outcome;
    if (outcome == ConversionOutcome::Converted) {
        if (replacing) files.CopyAttributes(outputPath, temporaryPath);
        // Each try of the move is finished once begun; before each, and between them, a stop is
        // honoured: the output is untouched until one succeeds.
        const auto move = [&] {
            if (!input.progress.Begin(ConversionStep::PuttingInPlace)) return FileChange::Failed;
            const FileChange replaced = files.Replace(temporaryPath, outputPath);
            input.progress.End(ConversionStep::PuttingInPlace);
            return replaced;
        };
        const FileChange moved = WaitOutHolders(files, move, [&] { return input.progress.GoOn(); });
        if (moved == FileChange::Done) return outcome;
        if (input.progress.Stopped()) {
            outcome = ConversionOutcome::Stopped;
        } else {
            outcome = moved == FileChange::TargetHeld || moved == FileChange::TargetLocked
                ? CopyIntoPlace(temporaryPath, temporary->Identity(), input, outputPath, files, buffer)
                : ConversionOutcome::WriteFailed;
        }
    }
    const FileChange removed =
        WaitOutHolders(files, [&] { return files.Remove(temporaryPath, temporary->Identity()); });
    if (removed != FileChange::Done) files.Unhide(temporaryPath);
    return outcome;
}

ConversionOutcome Convert(const std::string& path,
                          const LeadByteSet& leadBytes,
                          FileAccess& files,
                          ConversionProgress* listener)
{
    const std::unique_ptr<std::byte[]> memory(new (std::nothrow) std::byte[kConversionBlockSize]);
    if (!memory) return ConversionOutcome::OpenFailed;
    const std::span<std::byte> buffer{memory.get(), kConversionBlockSize};

    const std::unique_ptr<OpenFile> input = files.OpenForReading(path);
    if (!input) return ConversionOutcome::OpenFailed;
    const ZoneMark mark = input->OnDisk() ? files.ZoneMarkOf(path, input->Identity()) : ZoneMark{};
    // A device or a pipe has no length: its progress is all past it.
    Progress progress(listener, input->Size().value_or(0));
    if (!progress.Begin(ConversionStep::Preparing)) return ConversionOutcome::Stopped;
    const Source source{*input, mark, progress};
    const std::string outputPath = DeriveOutputPath(path, leadBytes);

    // Everything that could refuse an existing output is asked before anything is created. A
    // program that has just looked at the earlier output (a scanner, a preview) is waited out.
    WriteOpen existing = WaitOutHolders(
        files,
        [&] { return files.OpenForWriting(outputPath, WriteOpening::Alone); },
        [&] { return progress.GoOn(); });
    if (progress.Stopped()) return ConversionOutcome::Stopped;
    if (existing.file) {
        const bool isInput = SameFile(existing.file->Identity(), input->Identity());
        existing.file->Close();
        if (isInput) return ConversionOutcome::OpenFailed;
        return ConvertThroughTemporary(source, outputPath, true, leadBytes, files, buffer);
    }
    switch (existing.refusal) {
    case WriteRefusal::Missing:
        return ConvertThroughTemporary(source, outputPath, false, leadBytes, files, buffer);
    // Another program, a viewer say, keeps the output open: Windows will not replace it then, but
    // it can still be written where it is if that program shares writing.
    case WriteRefusal::InUse: return WriteInPlace(source, RotateWords, outputPath, true, files, buffer);
    default: return ConversionOutcome::OpenFailed;
    }
}

}  // namespace

ConversionOutcome ConvertFile(const std::string& path,
                              const LeadByteSet& leadBytes,
                              FileAccess& files,
                              ConversionProgress* progress) noexcept
{
    // Memory can run out wherever a path or a file is set up, always before the conversion writes
    // anything; every file already open is closed on the way out.
    try {
        return Convert(path, leadBytes, files, progress);
    } catch (const std::bad_alloc&) {
        return ConversionOutcome::OpenFailed;
    }
}

}  // namespace quorvane
