#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "blocking_calls.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "replaced_call.h"
#include "system_calls.h"
#include "system_calls_win32.h"

namespace quorvane::testing {
namespace {

constexpr std::chrono::seconds kPatience{30};

// What the stand-ins share, behind one lock.
struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::string toBlock;  // the call to block, until it is made
    bool hold = false;
    bool held = false;  // the call waits for Begin
    bool begun = false;
    std::string blocked;     // the call blocked now
    bool cancelled = false;  // it was cancelled
    bool released = false;   // it may go on
    std::vector<std::string> cancels;
    int inputReads = 0;
};

State& Shared()
{
    static State state;
    return state;
}

// Whether the named call may go on to the system: it blocks first if it is the one chosen, and
// fails as cancelled if a cancel reaches it.
bool GoesOn(const std::string& call)
{
    State& state = Shared();
    std::unique_lock<std::mutex> lock(state.lock);
    if (call != state.toBlock) return true;
    state.toBlock.clear();
    if (state.hold) {
        state.held = true;
        state.changed.notify_all();
        state.changed.wait(lock, [&] { return state.begun; });
    }
    state.blocked = call;
    state.changed.notify_all();
    state.changed.wait(lock, [&] { return state.cancelled || state.released; });
    const bool goesOn = !state.cancelled;
    state.blocked.clear();
    if (!goesOn) ::SetLastError(ERROR_OPERATION_ABORTED);
    return goesOn;
}

// The name of the file open at a handle, as the calls name it.
std::string NameOf(HANDLE file)
{
    wchar_t path[1024];
    const DWORD length = ::GetFinalPathNameByHandleW(file, path, 1024, 0);
    if (length == 0 || length >= 1024) return "?";
    const std::wstring full(path, length);
    const std::wstring name = full.substr(full.find_last_of(L'\\') + 1);
    return name.ends_with(L".tmp") ? "temporary" : std::string(name.begin(), name.end());
}

BOOL WINAPI Read(HANDLE file, LPVOID buffer, DWORD wanted, LPDWORD received, LPOVERLAPPED overlapped)
{
    const std::string name = NameOf(file);
    bool first = false;
    if (name == "in.bin") {
        const std::lock_guard<std::mutex> lock(Shared().lock);
        first = ++Shared().inputReads == 1;
    }
    if (!first && !GoesOn("read " + name)) return FALSE;
    return ::ReadFile(file, buffer, wanted, received, overlapped);
}
BOOL WINAPI Write(HANDLE file, LPCVOID bytes, DWORD wanted, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (!GoesOn("write " + NameOf(file))) return FALSE;
    return ::WriteFile(file, bytes, wanted, written, overlapped);
}
HANDLE WINAPI Create(LPCWSTR path,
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
BOOL WINAPI Move(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (!GoesOn("move")) return FALSE;
    return ::MoveFileExW(from, to, flags);
}
BOOL WINAPI Cancel(HANDLE)
{
    State& state = Shared();
    const std::lock_guard<std::mutex> lock(state.lock);
    state.cancels.push_back(state.blocked.empty() ? "nothing" : state.blocked);
    state.cancelled = !state.blocked.empty();
    state.changed.notify_all();
    if (!state.cancelled) ::SetLastError(ERROR_NOT_FOUND);
    return state.cancelled;
}

// The stand-ins in their tables for as long as a BlockingCalls lives.
struct StandIns {
    ReplacedCall<SystemCalls, &Win32Calls::ReadFile> read{Read};
    ReplacedCall<SystemCalls, &Win32Calls::WriteFile> write{Write};
    ReplacedCall<SystemCalls, &Win32Calls::CreateFileW> create{Create};
    ReplacedCall<SystemCalls, &Win32Calls::MoveFileExW> move{Move};
    ReplacedCall<AfxSystemCalls, &AfxWin32Calls::CancelSynchronousIo> cancel{Cancel};
};
std::optional<StandIns> g_standIns;

}  // namespace

BlockingCalls::BlockingCalls()
{
    {
        const std::lock_guard<std::mutex> lock(Shared().lock);
        State& state = Shared();
        state.toBlock.clear();
        state.hold = state.held = state.begun = state.cancelled = state.released = false;
        state.blocked.clear();
        state.cancels.clear();
        state.inputReads = 0;
    }
    g_standIns.emplace();
}

// A call still blocked goes on, so that no thread waits for ever on a test that failed.
BlockingCalls::~BlockingCalls()
{
    Begin();
    Release();
    g_standIns.reset();
}

void BlockingCalls::Block(const std::string& call, bool held) const
{
    const std::lock_guard<std::mutex> lock(Shared().lock);
    Shared().toBlock = call;
    Shared().hold = held;
}

bool BlockingCalls::WaitUntilHeld() const
{
    State& state = Shared();
    std::unique_lock<std::mutex> lock(state.lock);
    return state.changed.wait_for(lock, kPatience, [&] { return state.held; });
}

bool BlockingCalls::WaitUntilBlocked() const
{
    State& state = Shared();
    std::unique_lock<std::mutex> lock(state.lock);
    return state.changed.wait_for(lock, kPatience, [&] { return !state.blocked.empty(); });
}

void BlockingCalls::Begin() const
{
    const std::lock_guard<std::mutex> lock(Shared().lock);
    Shared().begun = true;
    Shared().changed.notify_all();
}

void BlockingCalls::Release() const
{
    const std::lock_guard<std::mutex> lock(Shared().lock);
    Shared().released = true;
    Shared().changed.notify_all();
}

std::vector<std::string> BlockingCalls::Cancels() const
{
    const std::lock_guard<std::mutex> lock(Shared().lock);
    return Shared().cancels;
}

}  // namespace quorvane::testing
