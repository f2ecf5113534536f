#pragma once

#include <string>

namespace quorvane::gui {

// A file beside this test program, where the build and the test bundle put what the tests read.
std::wstring BesideThisProgram(const std::wstring& name);

// The quorvane.exe under test: the one beside this test program, or the one that QUORVANE_PROGRAM
// names by its Unix path, under Wine on drive Z:, such as another edition's, read back as a file.
std::wstring BuiltProgramPath();

// The edition that program is built for, "i386" or "x64": this build's own, or QUORVANE_PROGRAM_EDITION.
std::string BuiltProgramEdition();

}  // namespace quorvane::gui
