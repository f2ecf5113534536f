#pragma once

#include <string>

// The names the application takes from its executable's path.
struct ModuleNames {
    std::wstring title;         // the file name without directory and extension: "quorvane"
    std::wstring helpFilePath;  // the path with its extension replaced by ".HLP"
};

ModuleNames ModuleNamesFromPath(const std::wstring& modulePath);
