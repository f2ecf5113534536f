#pragma once

#include <string>

namespace quorvane::gui {

// The quorvane.exe under test, as a path a Windows program can open: this build's own, or the one
// that QUORVANE_PROGRAM names (a Unix path), such as another edition's, read back as a file.
std::string BuiltProgramPath();

// The edition that program is built for, "i386" or "x64": this build's own, or QUORVANE_PROGRAM_EDITION.
std::string BuiltProgramEdition();

}  // namespace quorvane::gui
