#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane::gui {

// What the headers of an executable file say about it: what Windows reads before it runs any of it.
struct ProgramHeaders {
    WORD machine;    // IMAGE_FILE_MACHINE_*
    WORD magic;      // IMAGE_NT_OPTIONAL_HDR32_MAGIC (PE32) or IMAGE_NT_OPTIONAL_HDR64_MAGIC (PE32+)
    WORD subsystem;  // IMAGE_SUBSYSTEM_*
    std::vector<std::string> importedDlls;
};

// The headers of the executable at path, read from the file itself; nothing if it is no PE file.
std::optional<ProgramHeaders> ReadProgramHeaders(const std::string& path);

}  // namespace quorvane::gui
