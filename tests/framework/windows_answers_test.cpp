#include <gtest/gtest.h>

#include "case_name.h"

#include <string>
#include <vector>

#include "dll_search.h"
#include "dropped_files.h"
#include "replaced_call.h"
#include "system_calls.h"

// What the framework hands Windows where Windows versions differ, seen through stand-ins for its
// calls: what no machine running these tests can show of itself.
namespace {

template <auto Entry> using Replaced = quorvane::testing::ReplacedCall<AfxSystemCalls, Entry>;

// What the stand-ins were handed, in turn.
std::vector<std::wstring> g_calls;
bool g_setDefaultAccepts = true;

BOOL WINAPI SetDefaultDllDirectoriesSeen(DWORD directories)
{
    g_calls.push_back(L"SetDefaultDllDirectories " + std::to_wstring(directories));
    return g_setDefaultAccepts;
}
BOOL WINAPI SetDllDirectorySeen(LPCWSTR folder)
{
    g_calls.push_back(L"SetDllDirectoryW \"" + std::wstring(folder != nullptr ? folder : L"(null)") + L"\"");
    return TRUE;
}

// System32 alone where Windows can be told so; otherwise, at least the current folder leaves the
// search (Windows 7 without KB2533623, where the function is missing, or refuses).
struct DllSearchCase {
    const char* name;
    bool functionThere;
    bool accepts;
    std::vector<std::wstring> calls;
    friend void PrintTo(const DllSearchCase& c, std::ostream* os) { *os << c.name; }
};

class DllSearchCalls : public ::testing::TestWithParam<DllSearchCase> {};

TEST_P(DllSearchCalls, RestrictAsFarAsThisWindowsCan)
{
    const DllSearchCase& c = GetParam();
    g_calls.clear();
    g_setDefaultAccepts = c.accepts;
    {
        const Replaced<&AfxWin32Calls::SetDefaultDllDirectories> setDefault(
            c.functionThere ? SetDefaultDllDirectoriesSeen : nullptr);
        const Replaced<&AfxWin32Calls::SetDllDirectoryW> setFolder(SetDllDirectorySeen);
        AfxRestrictDllSearch();
    }
    EXPECT_EQ(g_calls, c.calls);
}

const std::wstring kSystem32Alone =
    L"SetDefaultDllDirectories " + std::to_wstring(LOAD_LIBRARY_SEARCH_SYSTEM32);

INSTANTIATE_TEST_SUITE_P(
    Table,
    DllSearchCalls,
    ::testing::Values(DllSearchCase{"Updated", true, true, {kSystem32Alone}},
                      DllSearchCase{"WithoutTheUpdate", false, false, {L"SetDllDirectoryW \"\""}},
                      DllSearchCase{"Refused", true, false, {kSystem32Alone, L"SetDllDirectoryW \"\""}}),
    quorvane::testing::CaseName());

BOOL WINAPI MessageFilterSeen(HWND, UINT message, DWORD action, CHANGEFILTERSTRUCT*)
{
    g_calls.push_back(std::to_wstring(message) + (action == MSGFLT_ALLOW ? L" allowed" : L" not allowed"));
    return TRUE;
}

// A drop from Explorer, which runs with lower rights than a program run as administrator, reaches
// the window only through these three messages, each let through: the drop, and the two that carry
// its data across (WM_COPYGLOBALDATA, which the headers do not name, is 0x49).
TEST(DroppedFilesCalls, LetTheDropsMessagesThrough)
{
    g_calls.clear();
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        const Replaced<&AfxWin32Calls::ChangeWindowMessageFilterEx> filter(MessageFilterSeen);
        AfxAcceptDroppedFiles(window);
    }
    ::DestroyWindow(window);
    EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"563 allowed", L"74 allowed", L"73 allowed"}));
}

}  // namespace
