// The other process of the kill tests: converts INPUT as the program does, but waits PAUSE_MS
// milliseconds before each write, so that the test can end it at a chosen moment of the conversion.
//   slow_conversion_helper INPUT PAUSE_MS
// Exit code: 0 converted, 1 any other outcome, 2 wrong arguments.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "forwarding_file_access.h"
#include "word_rotation.h"

namespace {

using namespace quorvane;

class SlowFile final : public OpenFile {
public:
    SlowFile(std::unique_ptr<OpenFile> inner, std::chrono::milliseconds pause)
        : m_inner(std::move(inner)),
          m_pause(pause)
    {
    }

    const FileIdentity& Identity() const override { return m_inner->Identity(); }
    bool OnDisk() const override { return m_inner->OnDisk(); }
    std::optional<std::uint64_t> Size() const override { return m_inner->Size(); }
    std::optional<std::size_t> Read(std::span<std::byte> buffer) override { return m_inner->Read(buffer); }
    bool Write(std::span<const std::byte> bytes) override
    {
        std::this_thread::sleep_for(m_pause);
        return m_inner->Write(bytes);
    }
    bool Truncate() override { return m_inner->Truncate(); }
    bool DeleteOnClose(bool remove) override { return m_inner->DeleteOnClose(remove); }
    bool Close() override { return m_inner->Close(); }

private:
    std::unique_ptr<OpenFile> m_inner;
    std::chrono::milliseconds m_pause;
};

// The system's own file access, with every file written slowed down.
class SlowFileAccess final : public testing::ForwardingFileAccess {
public:
    explicit SlowFileAccess(std::chrono::milliseconds pause) : m_pause(pause) {}

    WriteOpen OpenForWriting(const std::string& path, WriteOpening how) override
    {
        return Slowed(ForwardingFileAccess::OpenForWriting(path, how));
    }
    WriteOpen CreateNew(const std::string& path, const std::string& model) override
    {
        return Slowed(ForwardingFileAccess::CreateNew(path, model));
    }

private:
    WriteOpen Slowed(WriteOpen opened) const
    {
        if (opened.file) opened.file = std::make_unique<SlowFile>(std::move(opened.file), m_pause);
        return opened;
    }

    std::chrono::milliseconds m_pause;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: slow_conversion_helper INPUT PAUSE_MS\n");
        return 2;
    }
    SlowFileAccess files(std::chrono::milliseconds(std::atol(argv[2])));
    return ConvertFile(argv[1], {}, files) == ConversionOutcome::Converted ? 0 : 1;
}
