#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "built_program.h"
#include "program_headers.h"

namespace quorvane::gui {
namespace {

struct Edition {
    const char* name;
    WORD machine;
    WORD magic;
};

constexpr Edition kEditions[] = {
    {"i386", IMAGE_FILE_MACHINE_I386, IMAGE_NT_OPTIONAL_HDR32_MAGIC},
    {"x64", IMAGE_FILE_MACHINE_AMD64, IMAGE_NT_OPTIONAL_HDR64_MAGIC},
};

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

class ProgramFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::optional<ProgramHeaders> read = ReadProgramHeaders(BuiltProgramPath());
        ASSERT_TRUE(read.has_value()) << BuiltProgramPath() << " is no readable PE file";
        headers = *read;
    }
    ProgramHeaders headers{};
};

// A PE32 file for an i386 processor, or a PE32+ file for x64, started as a window program (no console).
TEST_F(ProgramFile, IsAWindowsGuiProgramOfItsEdition)
{
    const std::string edition = BuiltProgramEdition();
    const auto* expected = std::find_if(
        std::begin(kEditions), std::end(kEditions), [&](const Edition& e) { return e.name == edition; });
    ASSERT_NE(expected, std::end(kEditions)) << "unknown edition " << edition;
    EXPECT_EQ(headers.machine, expected->machine);
    EXPECT_EQ(headers.magic, expected->magic);
    EXPECT_EQ(headers.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// It is linked statically: nothing needs to be shipped beside it.
TEST_F(ProgramFile, ImportsOnlyWindowsOwnDlls)
{
    const std::set<std::string> windowsOwn = {
        "KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "COMDLG32.DLL", "MSVCRT.DLL"};
    EXPECT_FALSE(headers.importedDlls.empty());
    for (const std::string& dll : headers.importedDlls) {
        EXPECT_TRUE(windowsOwn.contains(UpperCase(dll))) << dll << " is not one of Windows' own DLLs";
    }
}

}  // namespace
}  // namespace quorvane::gui
