#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <string>

#include "built_program.h"
#include "program_headers.h"

namespace quorvane::gui {

void PrintTo(const WindowsVersion& version, std::ostream* os)
{
    *os << version.major << '.' << version.minor;
}

namespace {

struct Edition {
    const char* name;
    WORD machine;
    WORD magic;
    // Address space layout randomisation and no code run from data; on x64 the randomisation also
    // uses addresses above 4 GiB.
    WORD hardening;
};

constexpr WORD kAslrAndDep = IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE | IMAGE_DLLCHARACTERISTICS_NX_COMPAT;

constexpr Edition kEditions[] = {
    {"i386", IMAGE_FILE_MACHINE_I386, IMAGE_NT_OPTIONAL_HDR32_MAGIC, kAslrAndDep},
    {"x64",
     IMAGE_FILE_MACHINE_AMD64,
     IMAGE_NT_OPTIONAL_HDR64_MAGIC,
     kAslrAndDep | IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA},
};

// Windows 7: the oldest whose functions the program imports.
constexpr WindowsVersion kWindows7{6, 1};

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

class ProgramFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = BuiltProgramEdition();
        const auto* found = std::find_if(
            std::begin(kEditions), std::end(kEditions), [&](const Edition& e) { return e.name == name; });
        ASSERT_NE(found, std::end(kEditions)) << "unknown edition " << name;
        edition = *found;
        const std::optional<ProgramHeaders> read = ReadProgramHeaders(BuiltProgramPath());
        ASSERT_TRUE(read.has_value()) << BuiltProgramPath() << " is no readable PE file";
        headers = *read;
    }
    Edition edition{};
    ProgramHeaders headers{};
};

// A PE32 file for an i386 processor, or a PE32+ file for x64, started as a window program (no console).
TEST_F(ProgramFile, IsAWindowsGuiProgramOfItsEdition)
{
    EXPECT_EQ(headers.machine, edition.machine);
    EXPECT_EQ(headers.magic, edition.magic);
    EXPECT_EQ(headers.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// An older Windows refuses to start it, rather than failing on a function it lacks.
TEST_F(ProgramFile, AsksForWindows7OrLater)
{
    EXPECT_EQ(headers.osVersion, kWindows7);
    EXPECT_EQ(headers.subsystemVersion, kWindows7);
}

TEST_F(ProgramFile, IsLoadedAtRandomAddressesAndRunsNoData)
{
    EXPECT_EQ(headers.dllCharacteristics & edition.hardening, edition.hardening)
        << std::hex << "characteristics 0x" << headers.dllCharacteristics << ", wanted 0x"
        << edition.hardening;
}

// Windows gives it the user's own Windows folder and settings on a terminal server, rather than the
// compatibility layer that it puts around an older program there.
TEST_F(ProgramFile, IsTerminalServerAware)
{
    EXPECT_NE(headers.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, 0)
        << std::hex << "characteristics 0x" << headers.dllCharacteristics;
}

// Code can be neither changed nor injected where it runs.
TEST_F(ProgramFile, HasNoSectionBothWritableAndExecutable)
{
    const auto is = [](const Section& section, DWORD flag) { return (section.characteristics & flag) != 0; };
    bool executable = false;
    bool writable = false;
    for (const Section& section : headers.sections) {
        EXPECT_FALSE(is(section, IMAGE_SCN_MEM_WRITE) && is(section, IMAGE_SCN_MEM_EXECUTE)) << section.name;
        executable = executable || is(section, IMAGE_SCN_MEM_EXECUTE);
        writable = writable || is(section, IMAGE_SCN_MEM_WRITE);
    }
    // The program has code and variables: each kind of section was seen.
    EXPECT_TRUE(executable);
    EXPECT_TRUE(writable);
}

// Built twice from the same sources, the file is the same: the link left no time in it, nor did
// the resource compiler.
TEST_F(ProgramFile, HoldsNoTimeStamp)
{
    EXPECT_GT(headers.timeStamps.size(), 1u) << "no resource directory read";
    for (std::size_t i = 0; i < headers.timeStamps.size(); ++i) {
        EXPECT_EQ(headers.timeStamps[i], 0u)
            << (i == 0 ? "file header" : "resource directory " + std::to_string(i));
    }
}

// It is linked statically: nothing needs to be shipped beside it. And it imports only DLLs that
// Windows always takes from System32 (its KnownDLLs), so that no DLL lying beside the program, in a
// Downloads folder say, is loaded before a line of it runs. The common controls' DLL is none of
// them: the program loads it from System32 itself.
TEST_F(ProgramFile, ImportsOnlyKnownDlls)
{
    const std::set<std::string> knownDlls = {// ADVAPI32 for the random guard value of the stack protector.
                                             "KERNEL32.DLL",
                                             "USER32.DLL",
                                             "GDI32.DLL",
                                             "COMDLG32.DLL",
                                             "MSVCRT.DLL",
                                             "ADVAPI32.DLL",
                                             // Dropped files, and the taskbar button's progress.
                                             "SHELL32.DLL",
                                             "OLE32.DLL"};
    EXPECT_FALSE(headers.importedDlls.empty());
    for (const std::string& dll : headers.importedDlls) {
        EXPECT_TRUE(knownDlls.contains(UpperCase(dll))) << dll << " is not one of Windows' KnownDLLs";
    }
}

}  // namespace
}  // namespace quorvane::gui
