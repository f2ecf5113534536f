#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane::gui {

// Starts a Windows program as a user at a Linux shell would, with Wine's loader and the program's
// Linux path: so Wine starts programs from paths that its CreateProcessW refuses, those past 260
// characters. Empty once it is started; otherwise why not, and whether the Linux side is missing
// here (on Windows, or where Wine shows no drive Z:) rather than failing.
struct LinuxStart {
    std::string failure;
    bool linuxSideMissing = false;
};
LinuxStart StartWithWineFromLinux(const std::string& program);

// A drive letter that leads, for as long as the object lives, to a folder of this test's: a test
// can then work in a drive's root folder, where a path is shortest. Wine maps drives to folders of
// the Linux machine behind it, which only a Linux program can change; on Windows, or where Wine
// does not show the Linux file system as drive Z:, there is no such drive, and Unavailable says why.
// Where Wine and its Linux side are there but the mapping fails, Failure says why.
class RootFolderDrive {
public:
    explicit RootFolderDrive(const std::string& folder);
    ~RootFolderDrive();
    RootFolderDrive(const RootFolderDrive&) = delete;
    RootFolderDrive& operator=(const RootFolderDrive&) = delete;

    // The root folder, such as "Q:\", or nothing.
    std::optional<std::string> Root() const;
    const std::string& Unavailable() const { return m_unavailable; }
    const std::string& Failure() const { return m_failure; }

private:
    std::string m_link;  // the Linux path of the drive's entry in Wine's list of drives
    char m_letter = 0;
    std::string m_unavailable;
    std::string m_failure;
};

// A folder of this test's that is, for as long as the object lives, a file system of its own in
// memory, of that size: a disk that fills up. Only the Linux machine behind Wine can make one, and
// only where it lets this user mount a file system; otherwise Unavailable says why.
class MemoryDisk {
public:
    MemoryDisk(const std::string& folder, std::uintmax_t size);
    ~MemoryDisk();
    MemoryDisk(const MemoryDisk&) = delete;
    MemoryDisk& operator=(const MemoryDisk&) = delete;

    const std::string& Unavailable() const { return m_unavailable; }
    const std::string& Failure() const { return m_failure; }

private:
    std::string m_folder;
    std::string m_linuxFolder;  // empty unless mounted
    std::string m_unavailable;
    std::string m_failure;
};

}  // namespace quorvane::gui
