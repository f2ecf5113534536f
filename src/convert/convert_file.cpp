#include <memory>
#include <new>

#include "output_naming.h"
#include "word_rotation.h"

namespace quorvane {
namespace {

// A name left behind by a killed run, under a process id that has since come back, is passed over;
// this many of them in one folder mean something else is wrong.
constexpr unsigned kTemporaryAttempts = 100;

// Copies the input to the output in blocks, rotating every whole word. A lone byte at the end of a
// block waits at the front of the buffer for its partner; at the end of the file it is dropped.
ConversionOutcome CopyRotated(OpenFile& input, OpenFile& output, std::span<std::byte> buffer)
{
    std::size_t carried = 0;
    for (;;) {
        const std::optional<std::size_t> received = input.Read(buffer.subspan(carried));
        if (!received) return ConversionOutcome::ReadFailed;
        if (*received == 0) return ConversionOutcome::Converted;

        const std::size_t filled = carried + *received;
        const std::span<std::byte> words = buffer.first(filled & ~std::size_t{1});
        RotateWords(words);
        if (!output.Write(words)) return ConversionOutcome::WriteFailed;

        carried = filled - words.size();
        if (carried != 0) buffer[0] = buffer[words.size()];
    }
}

// Closes both files; a close that fails spoils a conversion that had gone well.
ConversionOutcome CloseBoth(ConversionOutcome outcome, OpenFile& input, OpenFile& output)
{
    const bool inputClosed = input.Close();
    const bool outputClosed = output.Close();
    if (outcome == ConversionOutcome::Converted && !outputClosed) return ConversionOutcome::WriteFailed;
    if (outcome == ConversionOutcome::Converted && !inputClosed) return ConversionOutcome::ReadFailed;
    return outcome;
}

// Writes over the output itself, where it cannot be replaced as a whole. An incomplete output must
// not be taken for a result: it is emptied while still open, in case its removal is refused (another
// program holding it without sharing deletion), then removed if it is still the file we wrote.
ConversionOutcome
ConvertInPlace(OpenFile& input, const std::string& outputPath, FileAccess& files, std::span<std::byte> buffer)
{
    const std::unique_ptr<OpenFile> output = files.OpenForWriting(outputPath, WriteOpening::Shared).file;
    // Opened without truncation, so that a name leading back to the input is caught before a byte
    // of the input is lost.
    if (!output || SameFile(output->Identity(), input.Identity()) || !output->Truncate())
        return ConversionOutcome::OpenFailed;

    ConversionOutcome outcome = CopyRotated(input, *output, buffer);
    if (outcome != ConversionOutcome::Converted) output->Truncate();
    outcome = CloseBoth(outcome, input, *output);
    if (outcome != ConversionOutcome::Converted) files.Remove(outputPath, output->Identity());
    return outcome;
}

// A new file beside the output, under a name of its own that says what it is.
WriteOpen CreateTemporary(const std::string& outputPath, FileAccess& files, std::string& temporaryPath)
{
    for (unsigned attempt = 1; attempt <= kTemporaryAttempts; ++attempt) {
        temporaryPath = TemporaryPathFor(outputPath, files.ProcessId(), attempt);
        WriteOpen created = files.OpenForWriting(temporaryPath, WriteOpening::New);
        if (created.file || created.refusal != WriteRefusal::Taken) return created;
    }
    return {};
}

// Writes the whole result beside the output and only then puts it in the output's place, so that
// the output's name never holds a partial result, however the program ends.
ConversionOutcome ConvertThroughTemporary(OpenFile& input,
                                          const std::string& outputPath,
                                          FileAccess& files,
                                          std::span<std::byte> buffer)
{
    std::string temporaryPath;
    const std::unique_ptr<OpenFile> temporary = CreateTemporary(outputPath, files, temporaryPath).file;
    // A folder may let its files be changed but no file be added.
    if (!temporary) return ConvertInPlace(input, outputPath, files, buffer);

    ConversionOutcome outcome = CloseBoth(CopyRotated(input, *temporary, buffer), input, *temporary);
    if (outcome == ConversionOutcome::Converted && !files.Replace(temporaryPath, outputPath))
        outcome = ConversionOutcome::WriteFailed;
    if (outcome != ConversionOutcome::Converted) files.Remove(temporaryPath, temporary->Identity());
    return outcome;
}

ConversionOutcome Convert(const std::string& path, const LeadByteSet& leadBytes, FileAccess& files)
{
    const std::unique_ptr<std::byte[]> memory(new (std::nothrow) std::byte[kConversionBlockSize]);
    if (!memory) return ConversionOutcome::OpenFailed;
    const std::span<std::byte> buffer{memory.get(), kConversionBlockSize};

    const std::unique_ptr<OpenFile> input = files.OpenForReading(path);
    if (!input) return ConversionOutcome::OpenFailed;
    const std::string outputPath = DeriveOutputPath(path, leadBytes);

    // Everything that could refuse an existing output is asked before anything is created.
    WriteOpen existing = files.OpenForWriting(outputPath, WriteOpening::Alone);
    if (existing.file) {
        const bool isInput = SameFile(existing.file->Identity(), input->Identity());
        existing.file->Close();
        if (isInput) return ConversionOutcome::OpenFailed;
        return ConvertThroughTemporary(*input, outputPath, files, buffer);
    }
    switch (existing.refusal) {
    case WriteRefusal::Missing: return ConvertThroughTemporary(*input, outputPath, files, buffer);
    // Another program, a viewer say, has the output open: Windows will not replace it then, but
    // it can still be written where it is if that program shares writing.
    case WriteRefusal::InUse: return ConvertInPlace(*input, outputPath, files, buffer);
    default: return ConversionOutcome::OpenFailed;
    }
}

}  // namespace

ConversionOutcome
ConvertFile(const std::string& path, const LeadByteSet& leadBytes, FileAccess& files) noexcept
{
    // Memory can run out wherever a path or a file is set up, always before the conversion writes
    // anything; every file already open is closed on the way out.
    try {
        return Convert(path, leadBytes, files);
    } catch (const std::bad_alloc&) {
        return ConversionOutcome::OpenFailed;
    }
}

}  // namespace quorvane
