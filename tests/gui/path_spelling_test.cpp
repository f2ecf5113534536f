#include <gtest/gtest.h>

#include <memory>

#include "case_name.h"
#include "gui_test.h"
#include "long_path.h"
#include "under_wine.h"

namespace quorvane::gui {
namespace {

using testing::DeepFolder;
using testing::Extended;
using testing::NamesIn;

const std::string kMark = "[ZoneTransfer]\r\nZoneId=3\r\n";

// The same downloaded program named in the ways a user may type or paste it. Windows opens the same
// file for each; the output must be named from that file, beside it, and carry its mark, which a
// name put together from the text as typed can miss.
struct SpellingCase {
    const char* name;
    // The field's text, from the folder that holds in.exe, with its separator.
    std::string (*spell)(const std::string& folder);
    bool deep = false;         // the folder lies past 260 characters
    bool mayFail = false;      // Windows may refuse the derived name; nothing is made then
    bool windowsOnly = false;  // a spelling that Wine does not open as the file
    friend void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }
};

std::string WithForwardSlashes(std::string path)
{
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// Everything in the folder but the marks, which Wine keeps as files of their own.
std::set<std::wstring> FilesIn(const std::string& folder)
{
    std::set<std::wstring> files;
    for (const std::wstring& name : NamesIn(folder)) {
        if (name.find(L':') == std::wstring::npos) files.insert(name);
    }
    return files;
}

// The mark the output carries. Wine keeps a stream as a file of its own, which stays under the name
// of the temporary that it was written beside.
std::optional<Bytes> MarkOf(const std::string& output, DWORD processId)
{
    if (std::optional<Bytes> mark = ReadBytes(Extended(output + ":Zone.Identifier"))) return mark;
    return ReadBytes(Extended(output + ".quorvane-" + std::to_string(processId) + "-1.tmp:Zone.Identifier"));
}

class PathSpelling : public GuiTest, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(PathSpelling, OutputIsBesideTheFileOpenedAndMarked)
{
    const SpellingCase& c = GetParam();
    if (c.windowsOnly && testing::UnderWine()) GTEST_SKIP() << "Wine opens no such name as the file";
    std::unique_ptr<DeepFolder> deep;
    if (c.deep) deep = std::make_unique<DeepFolder>(PathOf(""), 300);
    const std::string folder = deep ? deep->Path() : PathOf("");
    WriteBytes(Extended(folder + "in.exe"), {0xCD, 0xAB});
    WriteBytes(Extended(folder + "in.exe:Zone.Identifier"), Bytes(kMark.begin(), kMark.end()));
    StartProgram();

    app.SetFieldText(c.spell(folder));
    const std::string outcome = Change().text;
    if (c.mayFail && outcome != "OK") {
        EXPECT_EQ(FilesIn(folder), std::set<std::wstring>{L"in.exe"}) << outcome;
        return;
    }
    EXPECT_EQ(outcome, "OK");
    EXPECT_EQ(ReadBytes(Extended(folder + "inchg.exe")), (Bytes{0xDA, 0xBC}));
    EXPECT_EQ(MarkOf(folder + "inchg.exe", app.ProcessId()), Bytes(kMark.begin(), kMark.end()))
        << "the output lost the input's mark";
    EXPECT_EQ(FilesIn(folder), (std::set<std::wstring>{L"in.exe", L"inchg.exe"}));
    EXPECT_EQ(ReadBytes(Extended(folder + "in.exe")), (Bytes{0xCD, 0xAB}));
}

// The program runs in the scratch directory, which holds in.exe unless it is deep.
INSTANTIATE_TEST_SUITE_P(
    Table,
    PathSpelling,
    ::testing::Values(
        SpellingCase{"Plain", [](const std::string& folder) { return folder + "in.exe"; }},
        // As a paste often brings it.
        SpellingCase{"TrailingSpace", [](const std::string& folder) { return folder + "in.exe "; }},
        SpellingCase{"TrailingDot", [](const std::string& folder) { return folder + "in.exe."; }},
        SpellingCase{"TrailingDotAndSpace", [](const std::string& folder) { return folder + "in.exe. "; }},
        SpellingCase{"ForwardSlashes",
                     [](const std::string& folder) { return WithForwardSlashes(folder + "in.exe"); }},
        SpellingCase{"Relative", [](const std::string&) { return std::string("in.exe"); }},
        SpellingCase{"DriveRelative",
                     [](const std::string& folder) { return folder.substr(0, 2) + "in.exe"; }},
        SpellingCase{"UpAFolder", [](const std::string& folder) { return folder + "sub\\..\\in.exe"; }},
        SpellingCase{
            "LongVerbatim", [](const std::string& folder) { return "\\\\?\\" + folder + "in.exe"; }, true},
        SpellingCase{
            "LongVerbatimForwardSlashes",
            [](const std::string& folder) { return WithForwardSlashes("\\\\?\\" + folder + "in.exe"); },
            true},
        SpellingCase{
            "LongDevice", [](const std::string& folder) { return "\\\\.\\" + folder + "in.exe"; }, true},
        SpellingCase{
            "LongDeviceForwardSlashes",
            [](const std::string& folder) { return WithForwardSlashes("\\\\.\\" + folder + "in.exe"); },
            true},
        // The file's own data stream, named outright, which Windows opens as the file.
        SpellingCase{"DataStreamNamed",
                     [](const std::string& folder) { return folder + "in.exe::$DATA"; },
                     false,
                     true,
                     true}),
    testing::CaseName());

}  // namespace
}  // namespace quorvane::gui
