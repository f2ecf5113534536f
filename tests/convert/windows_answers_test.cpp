#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include "case_name.h"

#include <cwchar>
#include <string>
#include <vector>

#include "long_path.h"
#include "replaced_call.h"
#include "scratch_dir.h"
#include "system_calls_win32.h"
#include "word_rotation.h"

// Answers that only some Windows give, given by stand-ins for the calls of the file access: what a
// machine running these tests cannot show of itself, Wine above all.
namespace quorvane {
namespace {

// A Windows call of the file access, stood in for.
template <auto Entry> using Replaced = testing::ReplacedCall<SystemCalls, Entry>;

using testing::Bytes;
using testing::ScratchDir;

// "in.bin" converted over an earlier "inchg.bin", where the stand-ins of a test answer.
class OverAnEarlierOutput {
protected:
    OverAnEarlierOutput()
    {
        dir.Write("in.bin", {0x34, 0x12});
        dir.Write("inchg.bin", kEarlierOutput);
    }
    ConversionOutcome Convert() const { return ConvertFile(dir.PathOf("in.bin"), {}, SystemFileAccess()); }
    // The output that the outcome says: the result, or the earlier output as it was; no temporary.
    void ExpectOutputOf(ConversionOutcome outcome) const
    {
        const bool converted = outcome == ConversionOutcome::Converted;
        EXPECT_EQ(dir.Read("inchg.bin"), converted ? Bytes({0x41, 0x23}) : kEarlierOutput);
        EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
    }

    static inline const Bytes kEarlierOutput{5, 5, 5};
    ScratchDir dir;
};

// --- Windows without long paths: a plain path of 260 characters or more is refused, as a default
// Windows 10 refuses it; only the \\?\ form reaches past.

bool RefusedAsTooLong(LPCWSTR path)
{
    if (std::wcsncmp(path, L"\\\\?\\", 4) == 0 || std::wcslen(path) < MAX_PATH) return false;
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return true;
}
HANDLE WINAPI CreateFileShortOnly(LPCWSTR path,
                                  DWORD access,
                                  DWORD sharing,
                                  LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition,
                                  DWORD flags,
                                  HANDLE model)
{
    if (RefusedAsTooLong(path)) return INVALID_HANDLE_VALUE;
    return CreateFileW(path, access, sharing, security, disposition, flags, model);
}
DWORD WINAPI GetFileAttributesShortOnly(LPCWSTR path)
{
    return RefusedAsTooLong(path) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path);
}
BOOL WINAPI SetFileAttributesShortOnly(LPCWSTR path, DWORD attributes)
{
    return !RefusedAsTooLong(path) && SetFileAttributesW(path, attributes);
}
BOOL WINAPI MoveFileShortOnly(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    return !RefusedAsTooLong(from) && !RefusedAsTooLong(to) && MoveFileExW(from, to, flags);
}

class WithoutLongPaths : public ::testing::TestWithParam<std::size_t> {
    const Replaced<&Win32Calls::CreateFileW> m_create{CreateFileShortOnly};
    const Replaced<&Win32Calls::GetFileAttributesW> m_get{GetFileAttributesShortOnly};
    const Replaced<&Win32Calls::SetFileAttributesW> m_set{SetFileAttributesShortOnly};
    const Replaced<&Win32Calls::MoveFileExW> m_move{MoveFileShortOnly};
};

// An input of exactly that many characters, in its full plain form as the dialog resolves it, over an
// earlier output that is hidden.
TEST_P(WithoutLongPaths, ConvertsBesideTheInput)
{
    const std::size_t length = GetParam();
    ScratchDir dir;
    const testing::DeepFolder deep(dir.PathOf(""), 200);
    const std::string& folder = deep.Path();
    ASSERT_LT(folder.size() + 8, length);
    const std::string name = std::string(length - folder.size() - 4, 'n');
    const std::string input = folder + name + ".bin";
    ASSERT_EQ(input.size(), length);
    const std::string output = folder + name + "chg.bin";
    ASSERT_TRUE(testing::WriteLong(input, {0x34, 0x12}));
    ASSERT_TRUE(testing::WriteLong(output, {5, 5, 5}));
    ASSERT_TRUE(::SetFileAttributesW(testing::Extended(output).c_str(), FILE_ATTRIBUTE_HIDDEN));

    EXPECT_EQ(ConvertFile(input, {}, SystemFileAccess()), ConversionOutcome::Converted);
    EXPECT_EQ(testing::ReadLong(output), (Bytes{0x41, 0x23}));
    EXPECT_TRUE(::GetFileAttributesW(testing::Extended(output).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    const std::wstring wideName(name.begin(), name.end());
    EXPECT_EQ(testing::NamesIn(folder), (std::set<std::wstring>{wideName + L".bin", wideName + L"chg.bin"}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, WithoutLongPaths, ::testing::Values(259, 260, 261, 300));

// --- The volume's answer where a mark's open fails for a reason of its own (ERROR_INVALID_PARAMETER,
// as some volumes and shares answer): only a volume that keeps no streams has no mark; one that
// keeps them, or one that cannot be asked, may hold a mark that could not be read, and a result
// without it is not made.

struct VolumeCase {
    const char* name;
    bool answers;
    DWORD flags;
    ConversionOutcome outcome;
    friend void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }
};

VolumeCase g_volume;

HANDLE WINAPI CreateFailingOnMarks(LPCWSTR path,
                                   DWORD access,
                                   DWORD sharing,
                                   LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition,
                                   DWORD flags,
                                   HANDLE model)
{
    const std::wstring_view name(path);
    if (name.ends_with(L":Zone.Identifier")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path, access, sharing, security, disposition, flags, model);
}
BOOL WINAPI VolumeAsTold(HANDLE, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD flags, LPWSTR, DWORD)
{
    if (!g_volume.answers) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    *flags = g_volume.flags;
    return TRUE;
}

class VolumeAnswer : public OverAnEarlierOutput, public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeAnswer, NeverCostsAMark)
{
    g_volume = GetParam();
    {
        const Replaced<&Win32Calls::CreateFileW> create(CreateFailingOnMarks);
        const Replaced<&Win32Calls::GetVolumeInformationByHandleW> volume(VolumeAsTold);
        EXPECT_EQ(Convert(), g_volume.outcome);
    }
    ExpectOutputOf(g_volume.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    VolumeAnswer,
    ::testing::Values(VolumeCase{"KeepsStreams",
                                 true,
                                 FILE_NAMED_STREAMS | FILE_CASE_PRESERVED_NAMES,
                                 ConversionOutcome::WriteFailed},
                      VolumeCase{"KeepsNone", true, FILE_CASE_PRESERVED_NAMES, ConversionOutcome::Converted},
                      VolumeCase{"CannotBeAsked", false, 0, ConversionOutcome::WriteFailed}),
    testing::CaseName());

// --- A read of a file on a disk that says the pipe was broken (a redirector may): the file was cut
// off, not read to its end.

BOOL WINAPI
ReadBrokenOffDisks(HANDLE file, LPVOID buffer, DWORD wanted, LPDWORD received, LPOVERLAPPED overlapped)
{
    if (GetFileType(file) != FILE_TYPE_DISK) return ReadFile(file, buffer, wanted, received, overlapped);
    SetLastError(ERROR_BROKEN_PIPE);
    return FALSE;
}

class BrokenPipe : public OverAnEarlierOutput, public ::testing::Test {};

TEST_F(BrokenPipe, EndsOnlyAPipe)
{
    {
        const Replaced<&Win32Calls::ReadFile> read(ReadBrokenOffDisks);
        EXPECT_EQ(Convert(), ConversionOutcome::ReadFailed);
    }
    ExpectOutputOf(ConversionOutcome::ReadFailed);
}

// --- A temporary that comes out of no use (read-only, as a share may force it): it goes again, and
// the output is written in place once neither name gives one.

BOOL WINAPI TemporariesReadOnly(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info)
{
    if (!GetFileInformationByHandle(file, info)) return FALSE;
    wchar_t path[1024];
    const DWORD length = GetFinalPathNameByHandleW(file, path, 1024, 0);
    if (length > 0 && length < 1024 && std::wstring_view(path, length).ends_with(L".tmp"))
        info->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    return TRUE;
}

class UnusableTemporary : public OverAnEarlierOutput, public ::testing::Test {};

TEST_F(UnusableTemporary, IsDeletedAgain)
{
    {
        const Replaced<&Win32Calls::GetFileInformationByHandle> info(TemporariesReadOnly);
        EXPECT_EQ(Convert(), ConversionOutcome::Converted);
    }
    ExpectOutputOf(ConversionOutcome::Converted);
}

// --- The attributes that a user sets on a file, which Windows keeps (Wine drops some and adds
// archive to every file): the result takes the earlier output's, with archive set, since its
// content is new.

DWORD g_earlierAttributes = 0;
std::vector<DWORD> g_attributesSet;  // on the temporary, in turn

DWORD WINAPI EarlierOutputsAttributes(LPCWSTR path)
{
    if (std::wstring_view(path).ends_with(L"inchg.bin")) return g_earlierAttributes;
    return GetFileAttributesW(path);
}
BOOL WINAPI AttributesSeen(LPCWSTR path, DWORD attributes)
{
    if (std::wstring_view(path).ends_with(L".tmp")) g_attributesSet.push_back(attributes);
    return SetFileAttributesW(path, attributes);
}

struct AttributeCase {
    const char* name;
    DWORD earlier;
    DWORD given;
    friend void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }
};

class ReplacedOutputsAttributes : public OverAnEarlierOutput,
                                  public ::testing::TestWithParam<AttributeCase> {};

TEST_P(ReplacedOutputsAttributes, AreGivenToTheResultWithArchive)
{
    g_earlierAttributes = GetParam().earlier;
    g_attributesSet.clear();
    {
        const Replaced<&Win32Calls::GetFileAttributesW> get(EarlierOutputsAttributes);
        const Replaced<&Win32Calls::SetFileAttributesW> set(AttributesSeen);
        EXPECT_EQ(Convert(), ConversionOutcome::Converted);
    }
    EXPECT_EQ(g_attributesSet, std::vector<DWORD>{GetParam().given});
}

constexpr DWORD kUsers = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

INSTANTIATE_TEST_SUITE_P(
    Table,
    ReplacedOutputsAttributes,
    ::testing::Values(
        AttributeCase{"None", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
        AttributeCase{"Hidden", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        AttributeCase{"System", FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        AttributeCase{"NotIndexed",
                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE},
        // What is not the user's stays the earlier output's own.
        AttributeCase{"AllAndMore",
                      kUsers | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY,
                      kUsers | FILE_ATTRIBUTE_ARCHIVE}),
    testing::CaseName());

// --- An earlier output that the user may write but not delete, as an access list can say: Windows
// refuses to replace it, and to open it for deletion. The result is written into it in place.

bool IsEarlierOutput(LPCWSTR path)
{
    return std::wstring_view(path).ends_with(L"inchg.bin");
}
HANDLE WINAPI CreateWithoutDeletingTheOutput(LPCWSTR path,
                                             DWORD access,
                                             DWORD sharing,
                                             LPSECURITY_ATTRIBUTES security,
                                             DWORD disposition,
                                             DWORD flags,
                                             HANDLE model)
{
    if (IsEarlierOutput(path) && (access & DELETE) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path, access, sharing, security, disposition, flags, model);
}
BOOL WINAPI MoveWithoutDeletingTheOutput(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (IsEarlierOutput(to)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return MoveFileExW(from, to, flags);
}

class UndeletableOutput : public OverAnEarlierOutput, public ::testing::Test {};

TEST_F(UndeletableOutput, IsWrittenInPlace)
{
    const FileIdentity earlier = SystemFileAccess().OpenForReading(dir.PathOf("inchg.bin"))->Identity();
    {
        const Replaced<&Win32Calls::CreateFileW> create(CreateWithoutDeletingTheOutput);
        const Replaced<&Win32Calls::MoveFileExW> move(MoveWithoutDeletingTheOutput);
        EXPECT_EQ(Convert(), ConversionOutcome::Converted);
    }
    ExpectOutputOf(ConversionOutcome::Converted);
    EXPECT_TRUE(SameFile(SystemFileAccess().OpenForReading(dir.PathOf("inchg.bin"))->Identity(), earlier))
        << "not the earlier output's own file";
}

}  // namespace
}  // namespace quorvane
