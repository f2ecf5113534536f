#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "blocking_calls.h"
#include "converter_dlg.h"
#include "held_file.h"
#include "replaced_call.h"
#include "resource.h"
#include "scratch_dir.h"
#include "system_calls.h"
#include "win_app.h"

// The dialog in this process, with Windows' calls stood in for, where Wine cannot show what Windows
// would answer: a read that blocks until it is cancelled, and the session's end held up.
namespace {

using quorvane::testing::BlockingCalls;
using quorvane::testing::Bytes;
using quorvane::testing::HeldFile;
using quorvane::testing::ScratchDir;

constexpr std::chrono::seconds kPatience{30};

// The application around the dialog, as the program has one.
class CTestApp : public CWinApp {
public:
    BOOL InitInstance() override { return FALSE; }
};
CTestApp g_app;

// The dialog run on a thread of its own, as the program runs it, driven from the test's.
class RunningDialog {
public:
    RunningDialog()
    {
        g_app.m_hInstance = ::GetModuleHandleW(nullptr);
        m_result = std::async(std::launch::async, [this] {
            CConverterDlg dialog(nullptr);
            g_app.m_pMainWnd = &dialog;
            m_threadId = ::GetCurrentThreadId();
            const INT_PTR result = dialog.DoModal();
            g_app.m_pMainWnd = nullptr;
            return result;
        });
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while ((m_window = DialogWindow()) == nullptr && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A box still up after a failed test is dismissed, and the dialog closed.
    ~RunningDialog()
    {
        while (m_window != nullptr && !Ended(std::chrono::milliseconds(100))) {
            const HWND box = ::GetLastActivePopup(m_window);
            if (box != m_window) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            ::PostMessageW(m_window, WM_COMMAND, IDCANCEL, 0);
        }
        m_result.wait();
    }

    HWND Window() const { return m_window; }
    void Convert(const std::string& path) const
    {
        ::SetDlgItemTextA(m_window, IDC_FILE_NAME, path.c_str());
        ::PostMessageW(m_window, WM_COMMAND, MAKEWPARAM(IDC_CHANGE, BN_CLICKED), 0);
    }
    void Close() const { ::PostMessageW(m_window, WM_COMMAND, IDCANCEL, 0); }
    std::wstring Caption() const
    {
        wchar_t text[512] = {};
        ::SendMessageW(m_window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
        return text;
    }
    bool Ended(std::chrono::milliseconds wait) const
    {
        return m_result.wait_for(wait) == std::future_status::ready;
    }
    // The message box that the dialog shows, once it is there.
    HWND WaitForBox() const
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            const HWND box = ::GetLastActivePopup(m_window);
            if (box != nullptr && box != m_window) return box;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

private:
    HWND DialogWindow() const
    {
        HWND found = nullptr;
        if (m_threadId == 0) return nullptr;
        ::EnumThreadWindows(m_threadId, TakeFirst, reinterpret_cast<LPARAM>(&found));
        return found != nullptr && ::IsWindowVisible(found) ? found : nullptr;
    }

    static BOOL CALLBACK TakeFirst(HWND window, LPARAM found)
    {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    std::future<INT_PTR> m_result;
    std::atomic<DWORD> m_threadId = 0;
    HWND m_window = nullptr;
};

// A close whose first cancel comes just before the read it was meant for has begun, and so reaches
// nothing: the dialog asks again, and the read that then blocks is cancelled. Until it ends, the
// caption says that the conversion is stopping.
TEST(ConverterDialog, CloseStopsAReadThatBlocksJustAfterIt)
{
    ScratchDir dir;
    dir.Write("in.bin", Bytes(std::size_t{1} << 20, 0x12));
    dir.Write("inchg.bin", {5, 5, 5});
    RunningDialog dialog;
    ASSERT_NE(dialog.Window(), nullptr) << "no dialog";
    // Gone before the dialog, so that a call still blocked after a failure goes on.
    const BlockingCalls calls;
    calls.Block("read in.bin", true);
    dialog.Convert(dir.PathOf("in.bin"));
    ASSERT_TRUE(calls.WaitUntilHeld()) << "the conversion never read on";

    dialog.Close();
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (calls.Cancels().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(calls.Cancels(), std::vector<std::string>{"nothing"}) << "the close asked for no stop";
    // Longer than a stop is expected to take.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(dialog.Caption(), L"Stopping the conversion\u2026");

    calls.Begin();
    const auto readBlocked = std::chrono::steady_clock::now();
    ASSERT_TRUE(dialog.Ended(std::chrono::seconds(5))) << "the blocked read was never cancelled";
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - readBlocked;
    std::cout << "from the read's blocking to the dialog's end: " << took.count() << " ms\n";
    const std::vector<std::string> cancels = calls.Cancels();
    ASSERT_GE(cancels.size(), 2u);
    EXPECT_EQ(cancels.back(), "read in.bin");
    EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{5, 5, 5}));
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
}

// Once the dialog has told Windows that the session may end, no write in place begins until Windows
// has said whether it does: that answer stays true. Told that the session goes on, the conversion
// goes on too.
TEST(ConverterDialog, WriteInPlaceWaitsForTheSessionsEnd)
{
    ScratchDir dir;
    dir.Write("in.bin", Bytes(std::size_t{1} << 20, 0x12));
    dir.Write("inchg.bin", {5, 5, 5});
    {
        // A viewer of the earlier output, which shares it: it is written in place after a wait.
        const HeldFile viewer(dir.PathOf("inchg.bin"), quorvane::testing::kViewersSharing);
        ASSERT_TRUE(viewer.Held());
        RunningDialog dialog;
        ASSERT_NE(dialog.Window(), nullptr) << "no dialog";
        dialog.Convert(dir.PathOf("in.bin"));
        // Under way once "Change" is disabled: a message sent earlier would come before the click.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (::IsWindowEnabled(::GetDlgItem(dialog.Window(), IDC_CHANGE)) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DWORD_PTR mayEnd = FALSE;
        ASSERT_TRUE(
            ::SendMessageTimeoutW(dialog.Window(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &mayEnd));
        EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(TRUE));
        // Past the wait for the viewer, which takes 1.27 s.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{5, 5, 5})) << "written in place while the session may end";

        ::SendMessageTimeoutW(dialog.Window(), WM_ENDSESSION, FALSE, 0, SMTO_NORMAL, 5000, &mayEnd);
        const HWND box = dialog.WaitForBox();
        ASSERT_NE(box, nullptr) << "the conversion did not go on";
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(dir.Read("inchg.bin"), Bytes(std::size_t{1} << 20, 0x21));
}

// What the dialog tells Windows while it writes the output in place, which Wine only stubs: the
// session's end is held up, with the reason shown, until the write has ended.
std::vector<std::wstring> g_shutdownCalls;

BOOL WINAPI ReasonCreated(HWND, LPCWSTR reason)
{
    g_shutdownCalls.push_back(L"create " + std::wstring(reason));
    return TRUE;
}
BOOL WINAPI ReasonDestroyed(HWND)
{
    g_shutdownCalls.push_back(L"destroy");
    return TRUE;
}

TEST(ConverterDialog, HoldsTheSessionsEndUpWhileWritingInPlace)
{
    g_shutdownCalls.clear();
    ScratchDir dir;
    dir.Write("in.bin", Bytes(std::size_t{1} << 20, 0x12));
    dir.Write("inchg.bin", {5, 5, 5});
    const quorvane::testing::ReplacedCall<AfxSystemCalls, &AfxWin32Calls::ShutdownBlockReasonCreate> create(
        ReasonCreated);
    const quorvane::testing::ReplacedCall<AfxSystemCalls, &AfxWin32Calls::ShutdownBlockReasonDestroy> destroy(
        ReasonDestroyed);
    {
        const HeldFile viewer(dir.PathOf("inchg.bin"), quorvane::testing::kViewersSharing);
        ASSERT_TRUE(viewer.Held());
        RunningDialog dialog;
        ASSERT_NE(dialog.Window(), nullptr) << "no dialog";
        const BlockingCalls calls;
        calls.Block("write inchg.bin");
        dialog.Convert(dir.PathOf("in.bin"));
        ASSERT_TRUE(calls.WaitUntilBlocked()) << "the output was never written in place";
        // The dialog is told of the write as it begins: a message sent after that one comes back
        // after it was handled.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        DWORD_PTR mayEnd = TRUE;
        ASSERT_TRUE(
            ::SendMessageTimeoutW(dialog.Window(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &mayEnd));
        EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(FALSE)) << "the session may end while the output is cut";

        calls.Release();
        const HWND box = dialog.WaitForBox();
        ASSERT_NE(box, nullptr) << "no box after the write";
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(
            ::SendMessageTimeoutW(dialog.Window(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &mayEnd));
        EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(TRUE)) << "the session's end is still held up";
        ::SendMessageTimeoutW(dialog.Window(), WM_ENDSESSION, FALSE, 0, SMTO_NORMAL, 5000, &mayEnd);
    }
    const std::string output = dir.PathOf("inchg.bin");
    const std::wstring reason =
        L"Finishing " + std::wstring(output.begin(), output.end()) + L": stopping now would leave it cut";
    EXPECT_EQ(g_shutdownCalls, (std::vector<std::wstring>{L"create " + reason, L"destroy"}));
}

}  // namespace
