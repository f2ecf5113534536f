#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane::gui {

struct WindowsVersion {
    WORD major;
    WORD minor;
    friend bool operator==(const WindowsVersion&, const WindowsVersion&) = default;
};

struct Section {
    std::string name;
    DWORD characteristics;  // IMAGE_SCN_*
};

// What the headers of an executable file say about it: what Windows reads before it runs any of it.
struct ProgramHeaders {
    WORD machine;             // IMAGE_FILE_MACHINE_*
    WORD magic;               // IMAGE_NT_OPTIONAL_HDR32_MAGIC (PE32) or IMAGE_NT_OPTIONAL_HDR64_MAGIC (PE32+)
    WORD subsystem;           // IMAGE_SUBSYSTEM_*
    WORD dllCharacteristics;  // IMAGE_DLLCHARACTERISTICS_*
    // The oldest Windows it runs on, as the operating system and the subsystem version; the loader
    // refuses a program whose subsystem version is newer than itself.
    WindowsVersion osVersion;
    WindowsVersion subsystemVersion;
    std::vector<Section> sections;
    std::vector<std::string> importedDlls;
    // Every time stamp that the file holds: its header's, then each resource directory's.
    std::vector<DWORD> timeStamps;
};

// The headers of the executable at path, read from the file itself; nothing if it is no PE file.
std::optional<ProgramHeaders> ReadProgramHeaders(const std::wstring& path);

}  // namespace quorvane::gui
