#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include "case_name.h"

#include <process.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

#include "current_folder.h"
#include "forwarding_file_access.h"
#include "held_file.h"
#include "long_path.h"
#include "replaced_call.h"
#include "scratch_dir.h"
#include "system_calls_win32.h"
#include "under_wine.h"
#include "word_rotation.h"

namespace quorvane {
namespace {

// A Windows call of the file access, stood in for.
template <auto Entry> using Replaced = testing::ReplacedCall<SystemCalls, Entry>;

using testing::Bytes;
using testing::CurrentFolder;
using testing::Extended;
using testing::HeldFile;
using testing::NamesIn;
using testing::ScratchDir;

TEST(Win32FileAccess, FileHeldWithoutSharingDoesNotOpen)
{
    ScratchDir dir;
    dir.Write("in.bin", {1, 2});
    dir.Write("inchg.bin", {5, 5, 5});
    {
        const HeldFile input(dir.PathOf("in.bin"), 0);
        ASSERT_TRUE(input.Held());
        EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, SystemFileAccess()), ConversionOutcome::OpenFailed);
    }
    {
        const HeldFile output(dir.PathOf("inchg.bin"), 0);
        ASSERT_TRUE(output.Held());
        EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, SystemFileAccess()), ConversionOutcome::OpenFailed);
    }
    EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{5, 5, 5}));
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
}

// Windows will not replace a file that another program has open, so a viewer showing the earlier
// result would make every conversion fail; the output is written where it is instead.
TEST(Win32FileAccess, OutputHeldByAViewerIsRewrittenInPlace)
{
    ScratchDir dir;
    dir.Write("in.bin", {0x34, 0x12, 0xCD, 0xAB});
    dir.Write("inchg.bin", Bytes(100, 5));
    {
        const HeldFile viewer(dir.PathOf("inchg.bin"), FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(viewer.Held());
        EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, SystemFileAccess()), ConversionOutcome::Converted);
    }
    EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{0x41, 0x23, 0xDA, 0xBC}));
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
}

// A device reads like a file; NUL reads as empty, though the system cannot describe it as a file.
TEST(Win32FileAccess, DeviceIsAnInput)
{
    ScratchDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.PathOf(""));
    const ConversionOutcome outcome = ConvertFile("NUL", {}, SystemFileAccess());
    std::filesystem::current_path(previous);

    EXPECT_EQ(outcome, ConversionOutcome::Converted);
    EXPECT_EQ(dir.Read("NULchg"), Bytes{});
}

// While converting, other programs may read both files, as they could with the C runtime's streams.
TEST(Win32FileAccess, OpenFilesStayReadableByOthers)
{
    ScratchDir dir;
    dir.Write("in.bin", {0x34, 0x12});
    auto& files = SystemFileAccess();
    const auto input = files.OpenForReading(dir.PathOf("in.bin"));
    const auto output = files.OpenForWriting(dir.PathOf("out.bin"), WriteOpening::Shared).file;
    ASSERT_TRUE(input && output);
    for (const char* name : {"in.bin", "out.bin"}) {
        const HANDLE other = CreateFileA(dir.PathOf(name).c_str(),
                                         GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr,
                                         OPEN_EXISTING,
                                         0,
                                         nullptr);
        EXPECT_NE(other, INVALID_HANDLE_VALUE) << name;
        CloseHandle(other);
    }
    EXPECT_TRUE(input->Close());
    EXPECT_TRUE(output->Close());
}

// Which file another program holds decides what may follow a refused replacement: the earlier
// output may still be written in place, a held temporary never. Sharing deletion lets both pass.
struct HolderCase {
    const char* name;
    const char* held;
    DWORD sharing;
    FileChange replaced;
    friend void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }
};

class ReplaceWhileHeld : public ::testing::TestWithParam<HolderCase> {};

TEST_P(ReplaceWhileHeld, TellsWhichFileIsHeld)
{
    const HolderCase& c = GetParam();
    ScratchDir dir;
    dir.Write("result.tmp", {1});
    dir.Write("output.bin", {2});
    const HeldFile holder(dir.PathOf(c.held), c.sharing);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(SystemFileAccess().Replace(dir.PathOf("result.tmp"), dir.PathOf("output.bin")), c.replaced);
    EXPECT_EQ(dir.Read("output.bin"), c.replaced == FileChange::Done ? Bytes{1} : Bytes{2});
}

constexpr DWORD kReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

INSTANTIATE_TEST_SUITE_P(
    Table,
    ReplaceWhileHeld,
    ::testing::Values(HolderCase{"ResultHeldByAScanner", "result.tmp", kReadWrite, FileChange::FileHeld},
                      HolderCase{"ResultHeldSharingDeletion",
                                 "result.tmp",
                                 kReadWrite | FILE_SHARE_DELETE,
                                 FileChange::Done},
                      HolderCase{"OutputHeldByAViewer", "output.bin", kReadWrite, FileChange::TargetHeld},
                      HolderCase{"OutputHeldSharingDeletion",
                                 "output.bin",
                                 kReadWrite | FILE_SHARE_DELETE,
                                 FileChange::TargetHeld}),
    testing::CaseName());

// Windows keeps the mark of a downloaded file in a stream that moves with its file. Wine keeps a
// stream as a file of the stream's name beside its file, which stays where it was written: there,
// the mark is found under the temporary's name. Windows trims a trailing space off a whole path
// only: the mark is looked for beside the file that the path opens, not under a name put together
// from the text as it was given.
TEST(Win32FileAccess, ResultCarriesTheInputsMarkOfOrigin)
{
    const std::string mark = "[ZoneTransfer]\r\nZoneId=3\r\n";
    const std::string temporary =
        ".quorvane-" + std::to_string(SystemFileAccess().ProcessId()) + "-1.tmp:Zone.Identifier";
    for (const std::string trailing : {"", " "}) {
        ScratchDir dir;
        dir.Write("in.bin", {0x34, 0x12});
        dir.Write("in.bin:Zone.Identifier", Bytes(mark.begin(), mark.end()));
        dir.Write("plain.bin", {0x34, 0x12});
        for (const char* input : {"in.bin", "plain.bin"}) {
            ASSERT_EQ(ConvertFile(dir.PathOf(input + trailing), {}, SystemFileAccess()),
                      ConversionOutcome::Converted);
        }

        EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{0x41, 0x23}));
        const std::optional<Bytes> marked = dir.Read("inchg.bin:Zone.Identifier");
        EXPECT_EQ(marked ? marked : dir.Read("inchg.bin" + trailing + temporary),
                  Bytes(mark.begin(), mark.end()))
            << "with '" << trailing << "' after the input's name";
        EXPECT_FALSE(dir.Exists("plainchg.bin:Zone.Identifier") ||
                     dir.Exists("plainchg.bin" + trailing + temporary));
    }
}

// Only a name already taken is worth another number; every other refusal (a folder not found, a
// name the system will not have, a name too long) is one the short name may not meet.
TEST(Win32FileAccess, NewFileTellsATakenNameFromOtherRefusals)
{
    ScratchDir dir;
    dir.Write("taken.tmp", {1});
    const std::string tooLong = dir.PathOf(std::string(300, 'n'));
    for (const auto& [path, refusal] : {std::pair{dir.PathOf("taken.tmp"), WriteRefusal::Taken},
                                        std::pair{dir.PathOf("missing\\a.tmp"), WriteRefusal::Other},
                                        std::pair{dir.PathOf("a<b.tmp"), WriteRefusal::Other},
                                        std::pair{tooLong, WriteRefusal::Other}}) {
        const WriteOpen created = SystemFileAccess().CreateNew(path, dir.PathOf("none.bin"));
        EXPECT_FALSE(created.file) << path;
        EXPECT_EQ(created.refusal, refusal) << path;
    }
}

// A holder that shares deletion does not stop it, however much access it holds itself.
TEST(Win32FileAccess, RemovalWaitsForAHolderThatSharesNoDeletion)
{
    ScratchDir dir;
    dir.Write("a.tmp", {1});
    auto& files = SystemFileAccess();
    const auto a = files.OpenForReading(dir.PathOf("a.tmp"));
    ASSERT_TRUE(a);
    const FileIdentity identity = a->Identity();
    ASSERT_TRUE(a->Close());
    {
        const HeldFile scanner(dir.PathOf("a.tmp"), kReadWrite);
        ASSERT_TRUE(scanner.Held());
        EXPECT_EQ(files.Remove(dir.PathOf("a.tmp"), identity), FileChange::FileHeld);
        EXPECT_TRUE(dir.Exists("a.tmp"));
    }
    {
        // A scanner that shares everything, deletion too, and holds the file with deletion access.
        const HANDLE scanner = CreateFileA(dir.PathOf("a.tmp").c_str(),
                                           GENERIC_READ | DELETE,
                                           kReadWrite | FILE_SHARE_DELETE,
                                           nullptr,
                                           OPEN_EXISTING,
                                           0,
                                           nullptr);
        ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
        EXPECT_EQ(files.Remove(dir.PathOf("a.tmp"), identity), FileChange::Done);
        CloseHandle(scanner);
    }
    EXPECT_FALSE(dir.Exists("a.tmp"));
}

// A replaced output keeps what the user set on it, as an overwrite of the file itself would; the
// archive attribute is set, since the content is new. At any length of path: the ANSI functions
// stop at 260 characters, the plain form of the Unicode ones too where long paths are off.
struct OutputPathCase {
    const char* name;
    std::size_t length;  // of the output's full path; 0 for a short one in the scratch folder
    friend void PrintTo(const OutputPathCase& c, std::ostream* os) { *os << c.name; }
};

class ReplacedOutput : public ::testing::TestWithParam<OutputPathCase> {};

TEST_P(ReplacedOutput, KeepsHiddenAndSystem)
{
    const std::size_t length = GetParam().length;
    ScratchDir dir;
    std::string folder = dir.PathOf("");
    std::string stem = "in";
    std::optional<testing::DeepFolder> deep;
    if (length > 0) {
        // Folders to within a level of the length, and a name that makes it up exactly.
        ASSERT_LT(folder.size() + 60, length) << "the scratch folder leaves no room: " << folder;
        deep.emplace(folder, length - 60);
        folder = deep->Path();
        stem = std::string(length - folder.size() - std::string("chg.bin").size(), 'n');
    }
    const std::string output = folder + stem + "chg.bin";
    if (length > 0) {
        ASSERT_EQ(output.size(), length);
    }
    ASSERT_TRUE(testing::WriteLong(folder + stem + ".bin", {0x34, 0x12}));
    ASSERT_TRUE(testing::WriteLong(output, {5, 5, 5}));
    ASSERT_TRUE(SetFileAttributesW(Extended(output).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));

    EXPECT_EQ(ConvertFile(folder + stem + ".bin", {}, SystemFileAccess()), ConversionOutcome::Converted);
    EXPECT_EQ(testing::ReadLong(output), (Bytes{0x41, 0x23}));
    const DWORD attributes = GetFileAttributesW(Extended(output).c_str());
    constexpr DWORD kExpected = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    EXPECT_EQ(attributes & (kExpected | FILE_ATTRIBUTE_READONLY), kExpected);
    const std::wstring name(stem.begin(), stem.end());
    EXPECT_EQ(NamesIn(folder), (std::set<std::wstring>{name + L".bin", name + L"chg.bin"})) << "nothing else";
}

INSTANTIATE_TEST_SUITE_P(PathLengths,
                         ReplacedOutput,
                         ::testing::Values(OutputPathCase{"Short", 0},
                                           OutputPathCase{"LongestPlain", MAX_PATH - 1},
                                           OutputPathCase{"FirstLong", MAX_PATH},
                                           OutputPathCase{"Deep", 300}),
                         testing::CaseName());

// However a path past 260 characters is written, it names the file that Windows resolves it to, and
// the output goes beside that file: also a relative path, short itself, whose full path is long.
TEST(Win32FileAccess, LongPathOpensHoweverItIsWritten)
{
    ScratchDir dir;
    const testing::DeepFolder deep(dir.PathOf(""), 300);
    const std::string& folder = deep.Path();
    std::string slashes = folder;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const CurrentFolder current(dir.PathOf(""));
    for (const auto& [spelling, input] :
         {std::pair{"full", folder + "in.bin"},
          std::pair{"relative", folder.substr(dir.PathOf("").size()) + "in.bin"},
          std::pair{"forward slashes", slashes + "in.bin"},
          std::pair{"a folder and back", folder + "elsewhere\\..\\in.bin"}}) {
        ASSERT_TRUE(testing::WriteLong(folder + "in.bin", {0x34, 0x12}));
        EXPECT_EQ(ConvertFile(input, {}, SystemFileAccess()), ConversionOutcome::Converted) << spelling;
        EXPECT_EQ(testing::ReadLong(folder + "inchg.bin"), (Bytes{0x41, 0x23})) << spelling;
        EXPECT_EQ(NamesIn(folder), (std::set<std::wstring>{L"in.bin", L"inchg.bin"})) << spelling;
        DeleteFileW(Extended(folder + "inchg.bin").c_str());
    }
}

// A path text that the code page cannot turn into Unicode exactly would name another file, or none:
// here the file whose name a lossy conversion would give.
TEST(Win32FileAccess, TextThatDoesNotConvertOpensNothing)
{
    ScratchDir dir;
    // 0xFF begins no character of code page 936; taken as some character all the same, it is U+F8F5.
    const std::string text = dir.PathOf("") +
        "a\xFF"
        "b.bin";
    std::wstring lossy(MAX_PATH, L'\0');
    lossy.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP,
                                                              0,
                                                              text.data(),
                                                              static_cast<int>(text.size()),
                                                              lossy.data(),
                                                              static_cast<int>(lossy.size()))));
    const HANDLE made = CreateFileW(lossy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    CloseHandle(made);
    const std::set<std::wstring> before = NamesIn(dir.PathOf(""));

    EXPECT_EQ(ConvertFile(text, {}, SystemFileAccess()), ConversionOutcome::OpenFailed);
    EXPECT_EQ(NamesIn(dir.PathOf("")), before);
}

// The mark is read from the file that was opened: a path that leads to another file by now gives
// none of that file's, but a mark that cannot be read.
TEST(Win32FileAccess, MarkIsReadFromTheFileOpened)
{
    ScratchDir dir;
    dir.Write("in.bin", {0x34, 0x12});
    dir.Write("in.bin:Zone.Identifier", {'Z', '=', '3'});
    dir.Write("other.bin", {1});
    const FileIdentity input = SystemFileAccess().OpenForReading(dir.PathOf("in.bin"))->Identity();
    const ZoneMark mark = SystemFileAccess().ZoneMarkOf(dir.PathOf("in.bin"), input);
    EXPECT_EQ(mark.state, ZoneMark::State::Present);
    EXPECT_EQ(mark.text, "Z=3");
    EXPECT_EQ(SystemFileAccess().ZoneMarkOf(dir.PathOf("other.bin"), input).state,
              ZoneMark::State::Unreadable);
}

// A path whose last part holds a colon names a stream of a file (on NTFS; Wine takes it for a file
// of that name): it is no file to convert, and nothing is made, on the input or beside it.
TEST(Win32FileAccess, StreamIsNoFileToConvert)
{
    ScratchDir dir;
    for (const char* spelling :
         {"in:s", "in.exe:s", "in.exe:Zone.Identifier", "in.exe:s:$DATA", "in.exe::$DATA"}) {
        dir.Write("in", {0x34, 0x12});
        dir.Write("in.exe", {0x34, 0x12});
        dir.Write(spelling, {0xCD, 0xAB});
        const std::set<std::wstring> before = NamesIn(dir.PathOf(""));
        EXPECT_EQ(ConvertFile(dir.PathOf(spelling), {}, SystemFileAccess()), ConversionOutcome::OpenFailed)
            << spelling;
        EXPECT_EQ(NamesIn(dir.PathOf("")), before) << spelling;
        EXPECT_EQ(dir.Read("in.exe"), (Bytes{0x34, 0x12})) << spelling;
    }
}

// A share may refuse an access list at creation. The result is then made without it, open to nobody
// else, and given the earlier output's list at once, protected or not as that was; where the list
// cannot be given, the new file goes, and no result more open than the earlier output is made.
struct RefusedListCase {
    const char* name;
    bool protectedList;  // the earlier output inherits nothing from its folder
    bool setRefused;     // the list cannot be given afterwards either
    ConversionOutcome outcome;
    friend void PrintTo(const RefusedListCase& c, std::ostream* os) { *os << c.name; }
};

// What the stand-ins below saw, and how they answer.
struct ListCalls {
    int refusedCreations = 0;
    SECURITY_DESCRIPTOR_CONTROL createdWith = 0;  // the descriptor's control, as creation was asked
    DWORD retrySharing = ~DWORD{0};
    SECURITY_INFORMATION set = 0;
    bool refuseSet = false;
    bool protectedList = false;
};

class AccessListRefusedAtCreation : public ::testing::TestWithParam<RefusedListCase> {
protected:
    static inline ListCalls seen;

    static HANDLE WINAPI CreateRefusingLists(LPCWSTR path,
                                             DWORD access,
                                             DWORD sharing,
                                             LPSECURITY_ATTRIBUTES security,
                                             DWORD disposition,
                                             DWORD flags,
                                             HANDLE model)
    {
        if (disposition == CREATE_NEW && security != nullptr) {
            ++seen.refusedCreations;
            DWORD revision = 0;
            GetSecurityDescriptorControl(security->lpSecurityDescriptor, &seen.createdWith, &revision);
            SetLastError(ERROR_NOT_SUPPORTED);
            return INVALID_HANDLE_VALUE;
        }
        if (disposition == CREATE_NEW && seen.refusedCreations > 0) seen.retrySharing = sharing;
        return CreateFileW(path, access, sharing, security, disposition, flags, model);
    }
    // Taken, or refused, without being set: the list stands for one and would lock Wine's files.
    static DWORD WINAPI
    SetSecurityInfoAsAsked(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION what, PSID, PSID, PACL, PACL)
    {
        seen.set = what;
        return seen.refuseSet ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    }
    // The earlier output's list, as Windows gives it: Wine gives files none of their own.
    static DWORD WINAPI GetSecurityInfoWithAList(HANDLE,
                                                 SE_OBJECT_TYPE,
                                                 SECURITY_INFORMATION,
                                                 PSID*,
                                                 PSID*,
                                                 PACL* list,
                                                 PACL*,
                                                 PSECURITY_DESCRIPTOR* descriptor)
    {
        // An empty list: what matters here is whether it arrives, not what it says.
        const DWORD size = SECURITY_DESCRIPTOR_MIN_LENGTH + sizeof(ACL);
        auto* memory = static_cast<BYTE*>(LocalAlloc(LPTR, size));
        auto* acl = reinterpret_cast<PACL>(memory + SECURITY_DESCRIPTOR_MIN_LENGTH);
        InitializeSecurityDescriptor(memory, SECURITY_DESCRIPTOR_REVISION);
        InitializeAcl(acl, sizeof(ACL), ACL_REVISION);
        SetSecurityDescriptorDacl(memory, TRUE, acl, FALSE);
        if (seen.protectedList) SetSecurityDescriptorControl(memory, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
        *list = acl;
        *descriptor = memory;
        return ERROR_SUCCESS;
    }
};

TEST_P(AccessListRefusedAtCreation, ResultIsNeverMoreOpenThanTheEarlierOutput)
{
    const RefusedListCase& c = GetParam();
    seen = ListCalls{};
    seen.refuseSet = c.setRefused;
    seen.protectedList = c.protectedList;
    ScratchDir dir;
    dir.Write("in.bin", {0x34, 0x12});
    dir.Write("inchg.bin", {5, 5, 5});
    {
        const Replaced<&Win32Calls::GetSecurityInfo> listed(GetSecurityInfoWithAList);
        const Replaced<&Win32Calls::CreateFileW> creation(CreateRefusingLists);
        const Replaced<&Win32Calls::SetSecurityInfo> setting(SetSecurityInfoAsAsked);
        EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, SystemFileAccess()), c.outcome);
    }
    EXPECT_GE(seen.refusedCreations, 1) << "the earlier output's list never reached the creation";
    // Protected, it stays so; otherwise its inherited entries are taken from the folder again.
    EXPECT_EQ((seen.createdWith & SE_DACL_PROTECTED) != 0, c.protectedList);
    EXPECT_EQ((seen.createdWith & SE_DACL_AUTO_INHERIT_REQ) != 0, !c.protectedList);
    EXPECT_EQ(seen.retrySharing, 0u) << "the file made without its list was open to others meanwhile";
    EXPECT_TRUE(seen.set & DACL_SECURITY_INFORMATION);
    EXPECT_EQ((seen.set & PROTECTED_DACL_SECURITY_INFORMATION) != 0, c.protectedList);
    EXPECT_EQ((seen.set & UNPROTECTED_DACL_SECURITY_INFORMATION) != 0, !c.protectedList);
    const bool converted = c.outcome == ConversionOutcome::Converted;
    EXPECT_EQ(dir.Read("inchg.bin"), converted ? Bytes({0x41, 0x23}) : Bytes({5, 5, 5}));
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    AccessListRefusedAtCreation,
    ::testing::Values(RefusedListCase{"GivenAfterwards", false, false, ConversionOutcome::Converted},
                      RefusedListCase{"ProtectedGivenAfterwards", true, false, ConversionOutcome::Converted},
                      RefusedListCase{"RefusedAfterwardsToo", false, true, ConversionOutcome::OpenFailed}),
    testing::CaseName());

// A mark that is there but cannot be read is never taken for none: a result without the warning of
// its downloaded input is not made. A mark of any size a result can be trusted to carry is carried.
// A volume that keeps no streams has no marks; only Wine's drives say they keep none while a name
// with a colon opens there, which a folder of that name refuses.
struct MarkLookupCase {
    const char* name;
    std::size_t size;  // of the mark, in bytes
    bool held;         // by another program, which shares nothing
    bool folder;       // a folder in the mark's place, under Wine
    ConversionOutcome outcome;
    friend void PrintTo(const MarkLookupCase& c, std::ostream* os) { *os << c.name; }
};

class MarkLookup : public ::testing::TestWithParam<MarkLookupCase> {};

// The largest mark carried: a mark is a few lines of text.
constexpr std::size_t kLargestMark = std::size_t{1} << 20;

TEST_P(MarkLookup, NeverLosesAMark)
{
    const MarkLookupCase& c = GetParam();
    if (c.folder && !testing::UnderWine()) GTEST_SKIP() << "Windows' own volumes say they keep streams";
    ScratchDir dir;
    dir.Write("in.bin", {0x34, 0x12});
    dir.Write("inchg.bin", {5, 5, 5});
    Bytes mark(c.size);
    for (std::size_t i = 0; i < mark.size(); ++i) mark[i] = static_cast<std::uint8_t>('a' + i % 26);
    if (c.folder) {
        std::filesystem::create_directory(dir.PathOf("in.bin:Zone.Identifier"));
    } else {
        dir.Write("in.bin:Zone.Identifier", mark);
    }
    {
        std::optional<HeldFile> holder;
        if (c.held) holder.emplace(dir.PathOf("in.bin:Zone.Identifier"), 0);
        EXPECT_EQ(ConvertFile(dir.PathOf("in.bin"), {}, SystemFileAccess()), c.outcome);
    }
    const bool converted = c.outcome == ConversionOutcome::Converted;
    EXPECT_EQ(dir.Read("inchg.bin"), converted ? Bytes({0x41, 0x23}) : Bytes({5, 5, 5}));
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
    if (!converted || c.folder) return;
    // Wine keeps the mark as a file of the stream's name, which stays where the temporary wrote it.
    const std::string temporary =
        ".quorvane-" + std::to_string(SystemFileAccess().ProcessId()) + "-1.tmp:Zone.Identifier";
    const std::optional<Bytes> carried = dir.Read("inchg.bin:Zone.Identifier");
    EXPECT_EQ(carried ? carried : dir.Read("inchg.bin" + temporary), mark);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    MarkLookup,
    ::testing::Values(
        MarkLookupCase{"HeldByAnotherProgram", 26, true, false, ConversionOutcome::WriteFailed},
        MarkLookupCase{"LargestCarried", kLargestMark, false, false, ConversionOutcome::Converted},
        MarkLookupCase{"LargerRefused", kLargestMark + 1, false, false, ConversionOutcome::WriteFailed},
        MarkLookupCase{"RefusedOnAVolumeWithoutStreams", 0, false, true, ConversionOutcome::Converted}),
    testing::CaseName());

// The input's name in a folder where the output can be written, read from a pipe instead: a name
// derived from the pipe's own would name no file that can be made.
class PipeAsInput final : public testing::ForwardingFileAccess {
public:
    PipeAsInput(std::string input, std::string pipe) : m_input(std::move(input)), m_pipe(std::move(pipe)) {}

    std::unique_ptr<OpenFile> OpenForReading(const std::string& path) override
    {
        return ForwardingFileAccess::OpenForReading(path == m_input ? m_pipe : path);
    }

private:
    std::string m_input;
    std::string m_pipe;
};

// A conversion on a thread of its own, as the dialog's worker runs it, with the handle that a stop
// needs to cancel what the thread waits for.
class ConversionThread final : public ConversionProgress {
public:
    ConversionThread(std::string path, FileAccess& files) : m_path(std::move(path)), m_files(files)
    {
        m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Run, this, 0, nullptr));
    }
    ~ConversionThread()
    {
        if (m_thread == nullptr) return;
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    ConversionThread(const ConversionThread&) = delete;
    ConversionThread& operator=(const ConversionThread&) = delete;

    bool Started() const { return m_thread != nullptr; }
    // Asks the conversion to stop and cancels the read or write it is blocked in, if any, as the
    // dialog does on a close.
    void Stop()
    {
        m_stop = true;
        CancelSynchronousIo(m_thread);
    }
    bool Ended(std::chrono::milliseconds wait) const
    {
        return WaitForSingleObject(m_thread, static_cast<DWORD>(wait.count())) == WAIT_OBJECT_0;
    }
    ConversionOutcome Outcome() const { return m_outcome; }

    bool GoOn(std::uint64_t, std::uint64_t) override { return !m_stop; }

private:
    static unsigned __stdcall Run(void* self)
    {
        auto& thread = *static_cast<ConversionThread*>(self);
        thread.m_outcome = ConvertFile(thread.m_path, {}, thread.m_files, &thread);
        return 0;
    }

    std::string m_path;
    FileAccess& m_files;
    std::atomic<bool> m_stop = false;
    std::atomic<ConversionOutcome> m_outcome = ConversionOutcome::OpenFailed;
    HANDLE m_thread = nullptr;
};

// A pipe's server that connects its one client and writes only what it is told to: unless told, an
// input that never delivers.
class PipeServer {
public:
    PipeServer()
        : m_name("\\\\.\\pipe\\quorvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++s_pipes)),
          m_server(CreateNamedPipeA(
              m_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr))
    {
    }
    ~PipeServer() { Close(); }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    const std::string& Name() const { return m_name; }
    bool Created() const { return m_server != INVALID_HANDLE_VALUE; }
    // Waits until the client has opened the pipe.
    bool Connect() const
    {
        return ConnectNamedPipe(m_server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    }
    bool Write(const Bytes& bytes) const
    {
        DWORD written = 0;
        return WriteFile(m_server, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
    }
    // Ends the pipe: a read that waits on it fails.
    void Close()
    {
        if (m_server != INVALID_HANDLE_VALUE) CloseHandle(m_server);
        m_server = INVALID_HANDLE_VALUE;
    }

private:
    static inline int s_pipes = 0;
    std::string m_name;
    HANDLE m_server;
};

// A conversion on a thread of its own, reading "in.bin" from a pipe that the test serves, once the
// pipe is connected. The pipe goes before the thread is waited for, so that a read still waiting on
// it fails and no test waits for ever.
class PipeInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pipe.Created()) << GetLastError();
        conversion.emplace(dir.PathOf("in.bin"), files);
        ASSERT_TRUE(conversion->Started());
        ASSERT_TRUE(pipe.Connect()) << GetLastError();
    }
    void TearDown() override
    {
        pipe.Close();
        conversion.reset();
    }

    ScratchDir dir;
    PipeServer pipe;
    PipeAsInput files{dir.PathOf("in.bin"), pipe.Name()};
    std::optional<ConversionThread> conversion;
};

// A close of the dialog while the input never delivers (a pipe, a stalled share) must not wait for
// data that may never come: the read it is blocked in is cancelled, and that is the stop, not a read
// error. Nothing is left behind.
TEST_F(PipeInput, BlockedReadCancelledIsAStop)
{
    // Only a guard against a read that no cancel ends; how soon it ends is shown, not tested.
    constexpr std::chrono::seconds kGuard{10};
    constexpr std::chrono::milliseconds kCancelInterval{100};
    // The temporary is made just before the first read: give the read a moment to block.
    const auto readDue = std::chrono::steady_clock::now() + kGuard;
    while (dir.Temporaries().empty() && std::chrono::steady_clock::now() < readDue) Sleep(10);
    Sleep(150);

    // As the dialog does: cancelled again until the conversion ends, in case the first cancel came
    // before the read began.
    const auto firstCancel = std::chrono::steady_clock::now();
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() - firstCancel < kGuard) {
        conversion->Stop();
        ended = conversion->Ended(kCancelInterval);
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - firstCancel;
    ASSERT_TRUE(ended) << "the conversion still waited " << kGuard.count() << " s after the first cancel";
    std::cout << "From the first cancel to the conversion's end: " << took.count() << " ms\n";
    EXPECT_EQ(conversion->Outcome(), ConversionOutcome::Stopped);
    EXPECT_EQ(NamesIn(dir.PathOf("")), std::set<std::wstring>{}) << "no output, no temporary";
}

// A pipe's writer ends the input by closing it, which a read after the last byte tells as a broken
// pipe: the end of the input, not an error.
TEST_F(PipeInput, ClosedByItsWriterEndsTheInput)
{
    ASSERT_TRUE(pipe.Write({0x34, 0x12, 0xCD, 0xAB, 0x01}));
    pipe.Close();

    ASSERT_TRUE(conversion->Ended(std::chrono::seconds(10)));
    EXPECT_EQ(conversion->Outcome(), ConversionOutcome::Converted);
    EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{0x41, 0x23, 0xDA, 0xBC}));
}

}  // namespace
}  // namespace quorvane
