#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include "case_name.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conversion_worker.h"
#include "replaced_call.h"
#include "scratch_dir.h"
#include "system_calls.h"
#include "system_calls_win32.h"

// A stop reaches a call of the conversion through a cancel only where the call is a read or write
// of the temporary's conversion: any other that is blocked when a stop comes (on a share that
// stalls, say) finishes, so that its failure is never taken for the stop, and a write in place is
// never cut. Stand-ins for the file access's calls block where a share would; the cancel's records
// the call that it reaches.
namespace {

using quorvane::ConversionOutcome;
using quorvane::testing::Bytes;
using quorvane::testing::ReplacedCall;
using quorvane::testing::ScratchDir;

// The call that is blocked now, and what each cancel reached.
class Blocker {
public:
    // Blocks as the named call until a cancel reaches it (false) or the test lets it go (true).
    bool Block(const std::string& call)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_pending = call;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_cancelled || m_released; });
        const bool released = !m_cancelled;
        m_pending.clear();
        m_cancelled = m_released = false;
        return released;
    }
    BOOL Cancel()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        cancels.push_back(m_pending.empty() ? "nothing" : m_pending);
        m_cancelled = !m_pending.empty();
        m_changed.notify_all();
        return m_cancelled;
    }
    bool WaitUntilBlocked(const std::string& call)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_pending == call; });
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_released = !m_pending.empty();
        m_changed.notify_all();
    }

    std::vector<std::string> cancels;
    std::string blockedCall;  // the call to block, once

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_pending;
    bool m_cancelled = false;
    bool m_released = false;
};

Blocker g_blocker;

// The name of the file open at a handle, as the calls are named.
std::string NameOf(HANDLE file)
{
    wchar_t path[1024];
    const DWORD length = ::GetFinalPathNameByHandleW(file, path, 1024, 0);
    if (length == 0 || length >= 1024) return "?";
    const std::wstring full(path, length);
    const std::wstring name = full.substr(full.find_last_of(L'\\') + 1);
    return name.ends_with(L".tmp") ? "temporary" : std::string(name.begin(), name.end());
}

// Blocks the call of that name, the first time it is made; true to go on with the real call.
bool GoesOn(const std::string& call)
{
    if (call != g_blocker.blockedCall) return true;
    g_blocker.blockedCall.clear();
    if (g_blocker.Block(call)) return true;
    ::SetLastError(ERROR_OPERATION_ABORTED);
    return false;
}

int g_inputReads = 0;

BOOL WINAPI ReadAsAShare(HANDLE file, LPVOID buffer, DWORD wanted, LPDWORD received, LPOVERLAPPED overlapped)
{
    const std::string name = NameOf(file);
    // The first read of the input goes through, so that the conversion is under way.
    const bool later = name != "in.bin" || ++g_inputReads > 1;
    if (later && !GoesOn("read " + name)) return FALSE;
    return ::ReadFile(file, buffer, wanted, received, overlapped);
}
BOOL WINAPI WriteAsAShare(HANDLE file, LPCVOID bytes, DWORD wanted, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (!GoesOn("write " + NameOf(file))) return FALSE;
    return ::WriteFile(file, bytes, wanted, written, overlapped);
}
HANDLE WINAPI CreateAsAShare(LPCWSTR path,
                             DWORD access,
                             DWORD sharing,
                             LPSECURITY_ATTRIBUTES security,
                             DWORD disposition,
                             DWORD flags,
                             HANDLE model)
{
    if (disposition == CREATE_NEW && !GoesOn("create temporary")) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(path, access, sharing, security, disposition, flags, model);
}
BOOL WINAPI MoveAsAShare(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (!GoesOn("move")) return FALSE;
    return ::MoveFileExW(from, to, flags);
}
BOOL WINAPI CancelSeen(HANDLE)
{
    return g_blocker.Cancel();
}

struct CancelCase {
    const char* name;
    std::string blocked;
    bool viewer;  // another program holds the earlier output, sharing it: it is written in place
    std::vector<std::string> cancels;
    ConversionOutcome outcome;
    friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
};

class CancelledCall : public ::testing::TestWithParam<CancelCase> {
    const ReplacedCall<quorvane::SystemCalls, &quorvane::Win32Calls::ReadFile> m_read{ReadAsAShare};
    const ReplacedCall<quorvane::SystemCalls, &quorvane::Win32Calls::WriteFile> m_write{WriteAsAShare};
    const ReplacedCall<quorvane::SystemCalls, &quorvane::Win32Calls::CreateFileW> m_create{CreateAsAShare};
    const ReplacedCall<quorvane::SystemCalls, &quorvane::Win32Calls::MoveFileExW> m_move{MoveAsAShare};
    const ReplacedCall<AfxSystemCalls, &AfxWin32Calls::CancelSynchronousIo> m_cancel{CancelSeen};
};

// The dialog's close: the stop asked, and asked again, as its timer does, while the call is blocked.
TEST_P(CancelledCall, OnlyAReadOrWriteOfTheTemporary)
{
    const CancelCase& c = GetParam();
    g_blocker.cancels.clear();
    g_blocker.blockedCall = c.blocked;
    g_inputReads = 0;
    ScratchDir dir;
    dir.Write("in.bin", Bytes(std::size_t{1} << 20, 0x12));
    dir.Write("inchg.bin", {5, 5, 5});
    HANDLE viewer = INVALID_HANDLE_VALUE;
    if (c.viewer) {
        viewer = ::CreateFileA(dir.PathOf("inchg.bin").c_str(),
                               GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr,
                               OPEN_EXISTING,
                               0,
                               nullptr);
        ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    }
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    CConversionWorker worker;
    ASSERT_TRUE(worker.Start(window, dir.PathOf("in.bin"), {}));
    ASSERT_TRUE(g_blocker.WaitUntilBlocked(c.blocked)) << "the conversion never made that call";
    for (int ask = 0; ask < 3; ++ask) {
        worker.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    g_blocker.Release();
    ASSERT_TRUE(worker.Wait(30000)) << "the conversion did not end";

    MSG ended{};
    ASSERT_TRUE(::PeekMessageW(&ended, window, WM_CONVERSION_ENDED, WM_CONVERSION_ENDED, PM_REMOVE));
    EXPECT_EQ(static_cast<ConversionOutcome>(ended.wParam), c.outcome);
    EXPECT_EQ(g_blocker.cancels, c.cancels);
    ::DestroyWindow(window);
    if (viewer != INVALID_HANDLE_VALUE) ::CloseHandle(viewer);
    if (c.outcome != ConversionOutcome::Converted) {
        EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{5, 5, 5}));
    }
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    CancelledCall,
    ::testing::Values(
        // Cancelled, and that is the stop.
        CancelCase{"ReadOfTheInput", "read in.bin", false, {"read in.bin"}, ConversionOutcome::Stopped},
        CancelCase{
            "WriteOfTheTemporary", "write temporary", false, {"write temporary"}, ConversionOutcome::Stopped},
        // Never cancelled: the stop is taken once the call has finished, before the output is touched.
        CancelCase{"CreationOfTheTemporary", "create temporary", false, {}, ConversionOutcome::Stopped},
        // Never cancelled, and finished: the output is in place, or it would be cut.
        CancelCase{"Move", "move", false, {}, ConversionOutcome::Converted},
        CancelCase{"WriteInPlace", "write inchg.bin", true, {}, ConversionOutcome::Converted}),
    quorvane::testing::CaseName());

}  // namespace
