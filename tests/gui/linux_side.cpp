#include "linux_side.h"

#include <cstdlib>
#include <string>

#include "file_bytes.h"
#include "under_wine.h"
#include "windows_of.h"

namespace quorvane::gui {
namespace {

// Wine starts a Linux program named by its path on drive Z:, as it would a Windows one.
constexpr const char* kShell = "Z:\\bin\\sh";

// Starts a Linux command; CreateProcessA's error, or 0 once it is started. Wine gives no handle to
// wait for a Linux program by, nor its exit status: a caller looks for the command's effect instead.
DWORD StartOnLinux(const std::string& command)
{
    std::string commandLine = std::string(kShell) + " -c \"" + command + '"';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(
            kShell, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return ::GetLastError();
    }
    return ERROR_SUCCESS;
}

// Wine's own name for a Windows path on the Linux side.
std::optional<std::string> LinuxPathOf(const std::string& path)
{
    using UnixFileName = char* (*)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr) return std::nullopt;
    char* name = unixFileName(Wide(path).c_str());
    if (name == nullptr) return std::nullopt;
    std::string linuxPath = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return linuxPath;
}

// The loader of this test program's own edition.
constexpr const char* kWineLoader = sizeof(void*) == 8 ? "/usr/lib/wine/wine64" : "/usr/lib/wine/wine";

}  // namespace

LinuxStart StartWithWineFromLinux(const std::string& program)
{
    const std::optional<std::string> linuxPath = testing::UnderWine() ? LinuxPathOf(program) : std::nullopt;
    if (!linuxPath || ::GetFileAttributesA(kShell) == INVALID_FILE_ATTRIBUTES) {
        return {"needs the Linux side behind Wine (drive Z:), to start a program from there", true};
    }
    // From the root folder: the loader cannot take a folder this long as its current one.
    if (const DWORD error =
            StartOnLinux("cd / && exec " + std::string(kWineLoader) + " '" + *linuxPath + "'")) {
        return {"the Linux shell did not start: CreateProcessA failed with error " + std::to_string(error)};
    }
    return {};
}

RootFolderDrive::RootFolderDrive(const std::string& folder)
{
    if (!testing::UnderWine()) {
        m_unavailable = "needs Wine: a drive is mapped to a folder by the Linux machine behind it";
        return;
    }
    const std::optional<std::string> target = LinuxPathOf(folder);
    const char* prefix = std::getenv("WINEPREFIX");
    if (!target || prefix == nullptr || ::GetFileAttributesA(kShell) == INVALID_FILE_ATTRIBUTES) {
        m_unavailable =
            "needs the Linux side behind Wine (drive Z: and the prefix), to map a drive to a folder";
        return;
    }
    const DWORD used = ::GetLogicalDrives();
    char letter = 'Q';
    while (letter <= 'Y' && (used & (1u << (letter - 'A'))) != 0) ++letter;
    m_link = std::string(prefix) + "/dosdevices/" + static_cast<char>(letter - 'A' + 'a') + ':';
    const std::string root = std::string{letter} + ":\\";
    if (letter > 'Y') {
        m_unavailable = "no drive letter from Q: to Y: is free";
    } else if (const DWORD error = StartOnLinux("ln -s '" + *target + "' '" + m_link + "'")) {
        m_failure =
            "the Linux shell did not start: CreateProcessA failed with error " + std::to_string(error);
    } else if (!WaitFor([&] { return ::GetFileAttributesA(root.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
        m_failure = "the shell started, but drive " + root + " never appeared";
    } else {
        m_letter = letter;
    }
}

RootFolderDrive::~RootFolderDrive()
{
    const std::optional<std::string> root = Root();
    if (!root || StartOnLinux("rm -f '" + m_link + "'") != ERROR_SUCCESS) return;
    WaitFor([&] { return ::GetFileAttributesA(root->c_str()) == INVALID_FILE_ATTRIBUTES; });
}

MemoryDisk::MemoryDisk(const std::string& folder, std::uintmax_t size) : m_folder(folder)
{
    const std::optional<std::string> linuxFolder = testing::UnderWine() ? LinuxPathOf(folder) : std::nullopt;
    if (!linuxFolder || ::GetFileAttributesA(kShell) == INVALID_FILE_ATTRIBUTES) {
        m_unavailable = "needs the Linux side behind Wine (drive Z:), to make a disk that fills up";
        return;
    }
    if (!::CreateDirectoryA(folder.c_str(), nullptr)) {
        m_failure = "the folder could not be made: error " + std::to_string(::GetLastError());
        return;
    }
    // Mounted, the folder shows a file of the new file system; refused, one of the folder beneath.
    const std::string mounted = folder + "\\mounted";
    const std::string refused = folder + "\\refused";
    const std::string command = "mount -t tmpfs -o size=" + std::to_string(size) + " tmpfs '" + *linuxFolder +
        "' && touch '" + *linuxFolder + "/mounted' || touch '" + *linuxFolder + "/refused'";
    if (const DWORD error = StartOnLinux(command)) {
        m_failure =
            "the Linux shell did not start: CreateProcessA failed with error " + std::to_string(error);
        return;
    }
    const auto exists = [](const std::string& path) {
        return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    if (!WaitFor([&] { return exists(mounted) || exists(refused); })) {
        m_failure = "the shell started, but the mount neither came nor was refused";
    } else if (exists(refused)) {
        m_unavailable = "Linux lets this user mount no file system, to make a disk that fills up";
    } else {
        ::DeleteFileA(mounted.c_str());
        m_linuxFolder = *linuxFolder;
    }
}

MemoryDisk::~MemoryDisk()
{
    if (m_linuxFolder.empty()) return;
    // Let go of at once, even if a program still holds a file in it; gone once the folder is empty.
    const std::string marker = m_folder + "\\mounted";
    WriteBytes(marker, {});
    if (StartOnLinux("umount -l '" + m_linuxFolder + "'") != ERROR_SUCCESS) return;
    WaitFor([&] { return ::GetFileAttributesA(marker.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

std::optional<std::string> RootFolderDrive::Root() const
{
    if (m_letter == 0) return std::nullopt;
    return std::string{m_letter} + ":\\";
}

}  // namespace quorvane::gui
