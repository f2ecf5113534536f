#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "file_access.h"

namespace quorvane {
namespace {

FileIdentity IdentityOf(const struct stat& status)
{
    FileIdentity identity;
    identity.volume = static_cast<std::uint64_t>(status.st_dev);
    const auto number = static_cast<std::uint64_t>(status.st_ino);
    std::memcpy(identity.id.data(), &number, sizeof number);
    return identity;
}

class PosixFile final : public OpenFile {
public:
    PosixFile() = default;
    ~PosixFile() override
    {
        if (m_descriptor >= 0) ::close(m_descriptor);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // The object is made before the file is opened, so that running out of memory can never
    // leave an open file without an owner.
    void Adopt(int descriptor, const struct stat& status)
    {
        m_descriptor = descriptor;
        m_identity = IdentityOf(status);
        m_onDisk = S_ISREG(status.st_mode);
    }

    const FileIdentity& Identity() const override { return m_identity; }
    bool OnDisk() const override { return m_onDisk; }

    std::optional<std::uint64_t> Size() const override
    {
        struct stat status {};
        if (!m_onDisk || ::fstat(m_descriptor, &status) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(status.st_size);
    }

    std::optional<std::size_t> Read(std::span<std::byte> buffer) override
    {
        for (;;) {
            const ssize_t received = ::read(m_descriptor, buffer.data(), buffer.size());
            if (received >= 0) return static_cast<std::size_t>(received);
            if (errno != EINTR) return std::nullopt;
        }
    }

    bool Write(std::span<const std::byte> bytes) override
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_descriptor, bytes.data(), bytes.size());
            if (written > 0) {
                bytes = bytes.subspan(static_cast<std::size_t>(written));
            } else if (written == 0 || errno != EINTR) {
                return false;
            }
        }
        return true;
    }

    // A device has no length to cut. An empty file is left alone: on some file systems cutting a
    // file makes its close write everything out at once, a cost for nothing.
    bool Truncate() override
    {
        struct stat status {};
        if (!m_onDisk || (::fstat(m_descriptor, &status) == 0 && status.st_size == 0)) return true;
        return ::ftruncate(m_descriptor, 0) == 0 && ::lseek(m_descriptor, 0, SEEK_SET) == 0;
    }

    // A file's name goes only with an unlink, which a killed program never gets to.
    bool DeleteOnClose(bool) override { return false; }

    bool Close() override
    {
        const int result = ::close(m_descriptor);
        m_descriptor = -1;
        return result == 0;
    }

private:
    int m_descriptor = -1;
    FileIdentity m_identity;
    bool m_onDisk = false;
};

bool IsReadOnly(const struct stat& status)
{
    // Root may write a file without write permission; it counts as read-only all the same.
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::unique_ptr<OpenFile> OpenToRead(const std::string& path)
{
    auto file = std::make_unique<PosixFile>();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    file->Adopt(descriptor, status);
    return file;
}

// Refuses what no output may be: anything but a file, and a read-only file.
WriteOpen AdoptForWriting(int descriptor)
{
    auto file = std::make_unique<PosixFile>();
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || IsReadOnly(status)) {
        ::close(descriptor);
        return {};
    }
    file->Adopt(descriptor, status);
    return {std::move(file)};
}

// The system has no sharing modes: no other program can keep a file from being replaced, so an
// open alone is an ordinary one.
WriteOpen OpenToWrite(const std::string& path, WriteOpening how)
{
    // Not blocking: a named pipe in the output's place is refused rather than waited on.
    const int creation = how == WriteOpening::Shared ? O_CREAT : 0;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | creation, 0666);
    if (descriptor < 0) {
        if (errno == ENOENT && how == WriteOpening::Alone) return {nullptr, WriteRefusal::Missing};
        return {};
    }
    return AdoptForWriting(descriptor);
}

// The permission bits stand for the access list: a result replacing a private file is private
// from its creation on, the model's bits read through a symbolic link as the system would use them.
// Owner and group stay the process's own, which only a privileged one could change.
WriteOpen CreateToWrite(const std::string& path, const std::string& model)
{
    constexpr mode_t kPermissions = S_IRWXU | S_IRWXG | S_IRWXO;
    struct stat modelStatus {};
    const bool hasModel = !model.empty() && ::stat(model.c_str(), &modelStatus) == 0;
    const mode_t initial = hasModel ? (modelStatus.st_mode & S_IRWXU) : 0666;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, initial);
    if (descriptor < 0) return {nullptr, errno == EEXIST ? WriteRefusal::Taken : WriteRefusal::Other};
    if (hasModel) ::fchmod(descriptor, modelStatus.st_mode & kPermissions);
    return AdoptForWriting(descriptor);
}

class PosixFileAccess final : public FileAccess {
public:
    std::unique_ptr<OpenFile> OpenForReading(const std::string& path) override { return OpenToRead(path); }

    WriteOpen OpenForWriting(const std::string& path, WriteOpening how) override
    {
        return OpenToWrite(path, how);
    }

    WriteOpen CreateNew(const std::string& path, const std::string& model) override
    {
        return CreateToWrite(path, model);
    }

    // No attribute that a user sets, and no streams, so no mark of origin either.
    void CopyAttributes(const std::string&, const std::string&) noexcept override {}
    void Unhide(const std::string&) noexcept override {}
    ZoneMark ZoneMarkOf(const std::string&, const FileIdentity&) override { return {}; }
    bool SetZoneMark(const std::string&, const std::string&) override { return false; }

    // No other program can hold a file here so that it cannot be replaced or removed.
    FileChange Replace(const std::string& from, const std::string& to) override
    {
        return std::rename(from.c_str(), to.c_str()) == 0 ? FileChange::Done : FileChange::Failed;
    }

    FileChange Remove(const std::string& path, const FileIdentity& identity) noexcept override
    {
        struct stat status {};
        const bool removed = ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            SameFile(IdentityOf(status), identity) && ::unlink(path.c_str()) == 0;
        return removed ? FileChange::Done : FileChange::Failed;
    }

    void Pause(std::chrono::milliseconds span) noexcept override { std::this_thread::sleep_for(span); }

    unsigned long ProcessId() const override { return static_cast<unsigned long>(::getpid()); }
};

}  // namespace

FileAccess& SystemFileAccess()
{
    static PosixFileAccess access;
    return access;
}

}  // namespace quorvane
