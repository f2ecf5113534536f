#include "built_program.h"

#include <algorithm>
#include <cstdlib>

namespace quorvane::gui {
namespace {

std::string FromEnvironment(const char* name, std::string fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

// The build names it by its Unix path; under Wine the Unix file system is drive Z:.
std::string BuiltProgramPath()
{
    std::string path = FromEnvironment("QUORVANE_PROGRAM", QUORVANE_EXE);
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

std::string BuiltProgramEdition()
{
#ifdef _WIN64
    return FromEnvironment("QUORVANE_PROGRAM_EDITION", "x64");
#else
    return FromEnvironment("QUORVANE_PROGRAM_EDITION", "i386");
#endif
}

}  // namespace quorvane::gui
