#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "file_identity.h"

namespace quorvane {

// An open file, unbuffered: each call reaches the system, so each failure is seen where it happens.
class OpenFile {
public:
    virtual ~OpenFile() = default;  // implementations close a file that is still open

    virtual const FileIdentity& Identity() const = 0;
    // A file on a disk, rather than a device or a pipe: only such a file can carry a mark of origin.
    virtual bool OnDisk() const = 0;
    // Its length now, in bytes; nothing for a device or a pipe, which have none.
    virtual std::optional<std::uint64_t> Size() const = 0;
    // The number of bytes read, 0 at the end of the file, nothing on a read error.
    virtual std::optional<std::size_t> Read(std::span<std::byte> buffer) = 0;
    // Writes all the bytes or fails.
    virtual bool Write(std::span<const std::byte> bytes) = 0;
    // Cuts the file to length zero; the next write goes to its start.
    virtual bool Truncate() = 0;
    // Has the system remove the file as it is closed, or no longer, so that a program ended part way
    // leaves no incomplete file behind; false where the system cannot.
    virtual bool DeleteOnClose(bool remove) = 0;
    virtual bool Close() = 0;
};

// How an existing file is opened for writing. Every way, and the creation of a new file, fails for
// a directory, for anything that is not a file on a disk, and for a read-only file, also when the
// process has rights that would let it write anyway.
enum class WriteOpening {
    Alone,   // an existing file, as it is, which no other program has open
    Shared,  // created if missing, otherwise as it is; other programs may read and write it meanwhile
};

// Why an open for writing gave no file.
enum class WriteRefusal {
    Missing,      // Alone: there is no file of that name
    InUse,        // Alone: another program has the file open
    Taken,        // CreateNew: the name is already taken
    Unprotected,  // CreateNew: the new file could not be protected as its model is
    Other,
};

struct WriteOpen {
    std::unique_ptr<OpenFile> file;
    WriteRefusal refusal = WriteRefusal::Other;  // why file is empty
};

// How a replacement or a removal went. Virus scanners, the search indexer, preview handlers and
// sync clients open a file that was just written or replaced, for a moment; while they hold it,
// the system refuses to move or delete it, but another try may pass.
enum class FileChange {
    Done,
    FileHeld,      // another program has the file moved or removed open, without sharing its deletion
    TargetHeld,    // Replace: another program has the file to be replaced open
    TargetLocked,  // Replace: the file to be replaced may not be deleted, but may still be written
    Failed,        // anything else, the moved file's own deletion forbidden say: it would fail again
};

// Windows' mark of a file that came from another zone, the internet say: its Zone.Identifier
// stream, which programs read to warn before such a file is opened or run.
struct ZoneMark {
    enum class State {
        None,        // no mark, also where the volume keeps no streams
        Present,     // text holds the mark
        Unreadable,  // a mark that could not be read
    };
    State state = State::None;
    std::string text;
};

// The one place where the conversion touches the platform's file system. Files are opened with
// sharing that lets other programs read and write them meanwhile, unless said otherwise.
class FileAccess {
public:
    virtual ~FileAccess() = default;

    // An existing file, read only. Fails for a missing file or a directory.
    virtual std::unique_ptr<OpenFile> OpenForReading(const std::string& path) = 0;
    virtual WriteOpen OpenForWriting(const std::string& path, WriteOpening how) = 0;
    // A new file under a name that nothing had, for a result that is to take the place of the file
    // at model (empty where it replaces none). The new one is protected as that file is before a
    // byte is written: its access permissions and compression as far as the system allows, and its
    // encryption, without which no file is made.
    virtual WriteOpen CreateNew(const std::string& path, const std::string& model) = 0;
    // Gives the closed file at to the attributes a user sets on the file at from.
    virtual void CopyAttributes(const std::string& from, const std::string& to) noexcept = 0;
    // Makes a file left behind visible where it had been hidden, so that the user can delete it.
    virtual void Unhide(const std::string& path) noexcept = 0;
    // The mark of origin of the file of that identity, opened at path, read from that very file:
    // unreadable where the path no longer leads to it.
    virtual ZoneMark ZoneMarkOf(const std::string& path, const FileIdentity& file) = 0;
    // Gives the file a mark of origin; false if the system keeps none or refuses it.
    virtual bool SetZoneMark(const std::string& path, const std::string& text) = 0;
    // Puts the closed file at from in the place of to, in one step, replacing any file there.
    virtual FileChange Replace(const std::string& from, const std::string& to) = 0;
    // Removes the file at path only if it is still the file of that identity.
    virtual FileChange Remove(const std::string& path, const FileIdentity& identity) noexcept = 0;
    // Waits before another try of a change that another program held up.
    virtual void Pause(std::chrono::milliseconds span) noexcept = 0;
    // Tells this program's files from those of other programs running at the same time.
    virtual unsigned long ProcessId() const = 0;
};

// The platform's own file system.
FileAccess& SystemFileAccess();

}  // namespace quorvane
