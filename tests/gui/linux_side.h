#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>

namespace quorvane::gui {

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

}  // namespace quorvane::gui
