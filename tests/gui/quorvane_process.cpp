#include "quorvane_process.h"

#include <iterator>

namespace quorvane::gui {

QuorvaneProcess::~QuorvaneProcess()
{
    // A null process handle means neither Start nor Adopt got a process, so there is nothing to
    // end or close.
    if (m_process.hProcess == nullptr) return;
    if (IsRunning()) Kill();
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
}

bool QuorvaneProcess::Start(const StartOptions& options)
{
    // The program path is quoted so that spaces in it do not split the command line; it becomes
    // the run's first argument, and any arguments follow after one space.
    std::wstring commandLine = L'"' + options.program + L'"';
    if (!options.arguments.empty()) commandLine += L' ' + Wide(options.arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const std::wstring workingDirectory = Wide(options.workingDirectory);
    // CreateProcessW may write into the command line buffer, which is why it gets the writable
    // data() of a local string rather than a literal.
    if (!::CreateProcessW(options.program.c_str(),
                          commandLine.data(),
                          nullptr,
                          nullptr,
                          FALSE,
                          0,
                          nullptr,
                          workingDirectory.empty() ? nullptr : workingDirectory.c_str(),
                          &startup,
                          &m_process)) {
        m_startError = ::GetLastError();
        return false;
    }
    // Until the dialog is there, or the program has ended without one.
    const std::optional<HWND> dialog = WaitFor([&]() -> std::optional<HWND> {
        // The lambda yields the main dialog once it exists, a null window once the process has
        // ended without one, and nullopt otherwise; value_or then turns both an empty result and
        // the null window into a false return.
        for (HWND window : TopLevelWindowsOf(m_process.dwProcessId)) {
            // The dialog-class window must also be unowned, so an owned window of the same class,
            // such as a message box, is not taken for the main dialog.
            if (ClassOf(window) == "#32770" && OwnerOf(window) == nullptr) return window;
        }
        if (!IsRunning()) return HWND{nullptr};
        return std::nullopt;
    });
    m_dialog = dialog.value_or(nullptr);
    return m_dialog != nullptr;
}

namespace {

// The file name of a process's program, or nothing where it cannot be read.
std::wstring ProgramNameOf(DWORD processId)
{
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return {};
    // The buffer of 32768 wide characters holds the longest extended-length path, so the query
    // cannot fail for lack of room.
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    // On failure the size becomes 0 and the name stays empty. Otherwise, for a path such as
    // C:\dir\quorvane.exe, the text after the last backslash, quorvane.exe, is kept; with no
    // backslash, npos + 1 wraps to 0 and the whole string is returned.
    path.resize(::QueryFullProcessImageNameW(process, 0, path.data(), &size) ? size : 0);
    ::CloseHandle(process);
    return path.substr(path.find_last_of(L'\\') + 1);
}

}  // namespace

bool QuorvaneProcess::Adopt(const std::wstring& programName)
{
    m_dialog = WaitFor([&]() -> HWND {
        for (HWND window : TopLevelWindowsOf(std::nullopt)) {
            if (ClassOf(window) == "#32770" && OwnerOf(window) == nullptr &&
                ProgramNameOf(ProcessOf(window)) == programName) {
                return window;
            }
        }
        return nullptr;
    });
    if (m_dialog == nullptr) return false;
    // The process information is built by hand so that the exit, kill and focus members work on an
    // adopted run as they do on a started one. The thread id is the one that owns the dialog,
    // which PressKey and FocusedControlId query. Success depends only on the process handle.
    m_process.dwProcessId = ProcessOf(m_dialog);
    m_process.dwThreadId = ::GetWindowThreadProcessId(m_dialog, nullptr);
    m_process.hProcess = ::OpenProcess(
        SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, m_process.dwProcessId);
    m_process.hThread = ::OpenThread(SYNCHRONIZE, FALSE, m_process.dwThreadId);
    return m_process.hProcess != nullptr;
}

std::string QuorvaneProcess::FieldText() const
{
    return TextOf(Control(kFileNameId));
}

void QuorvaneProcess::SetFieldText(const std::string& text) const
{
    SetTextOf(Control(kFileNameId), text);
}

void QuorvaneProcess::Click(int id) const
{
    ::PostMessageA(Control(id), BM_CLICK, 0, 0);
}

void QuorvaneProcess::PressKey(WORD virtualKey) const
{
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    if (!::GetGUIThreadInfo(m_process.dwThreadId, &thread) || thread.hwndFocus == nullptr) return;
    // The scan code goes in bits 16 to 23 of lParam and the repeat count of 1 in the low word;
    // key-up also sets bits 30 and 31 (previously down, now released).
    const LPARAM scanCode = static_cast<LPARAM>(::MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageA(thread.hwndFocus, WM_KEYDOWN, virtualKey, scanCode | 1);
    ::PostMessageA(thread.hwndFocus, WM_KEYUP, virtualKey, scanCode | 1 | LPARAM{3} << 30);
}

void QuorvaneProcess::PressChord(std::initializer_list<WORD> virtualKeys) const
{
    std::vector<INPUT> inputs;
    for (const WORD key : virtualKeys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    // Releases come in reverse order, so {VK_SHIFT, VK_TAB} becomes Shift down, Tab down, Tab up,
    // Shift up.
    for (auto key = std::rbegin(virtualKeys); key != std::rend(virtualKeys); ++key) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    ::SetForegroundWindow(m_dialog);
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

int QuorvaneProcess::FocusedControlId() const
{
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    if (!::GetGUIThreadInfo(m_process.dwThreadId, &thread) || thread.hwndFocus == nullptr) return 0;
    // Focus on a window whose parent is not the dialog, such as a control inside a message box,
    // also gives 0.
    return ::GetParent(thread.hwndFocus) == m_dialog ? ::GetDlgCtrlID(thread.hwndFocus) : 0;
}

std::optional<HWND> QuorvaneProcess::WaitForOtherWindow(const std::function<bool(HWND)>& wanted) const
{
    const HWND found = WaitFor([&]() -> HWND {
        // Only this process's top-level windows are searched, and the main dialog is skipped so
        // that the wanted predicate never matches it.
        for (HWND window : TopLevelWindowsOf(m_process.dwProcessId)) {
            if (window != m_dialog && wanted(window)) return window;
        }
        return nullptr;
    });
    if (found == nullptr) return std::nullopt;
    return found;
}

std::optional<MessageBoxView> QuorvaneProcess::WaitForMessageBox() const
{
    const std::optional<HWND> box = WaitForOtherWindow(IsMessageBox);
    if (!box) return std::nullopt;
    return ReadMessageBox(*box);
}

bool QuorvaneProcess::DismissMessageBox(const MessageBoxView& box) const
{
    Answer(box.window, IDOK);
    // The box counts as dismissed once its handle is no longer a valid window.
    return WaitFor([&] { return !::IsWindow(box.window); });
}

std::optional<DWORD> QuorvaneProcess::WaitForExit(std::chrono::milliseconds patience) const
{
    // Both a timeout and a failed wait give nothing, so an exit code is read only from a process
    // that has ended.
    if (::WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(patience.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD exitCode = 0;
    ::GetExitCodeProcess(m_process.hProcess, &exitCode);
    return exitCode;
}

std::optional<DWORD> QuorvaneProcess::ExitCode() const
{
    DWORD exitCode = 0;
    // The running check comes first because GetExitCodeProcess reports STILL_ACTIVE for a live
    // process, which could be mistaken for a real exit code.
    if (IsRunning() || !::GetExitCodeProcess(m_process.hProcess, &exitCode)) return std::nullopt;
    return exitCode;
}

bool QuorvaneProcess::IsRunning() const
{
    // This is a zero-timeout poll: any result other than WAIT_TIMEOUT, including a failed wait on
    // a null handle, counts as not running.
    return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
}

void QuorvaneProcess::Kill() const
{
    ::TerminateProcess(m_process.hProcess, 1);
    ::WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(kPatience.count()));
}

}  // namespace quorvane::gui
