#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "child_process.h"

#include <algorithm>
#include <sstream>

namespace quorvane::testing {

struct ChildProcess::State {
    HANDLE process = nullptr;
    HANDLE output = INVALID_HANDLE_VALUE;  // what the child prints; gone with the last handle
    DWORD startError = ERROR_SUCCESS;
    std::optional<DWORD> exitCode;
};

namespace {

// A terminated process ends at once; the bound only keeps a broken system from hanging the test.
constexpr DWORD kEndingLimit = 10000;
// Enough of a helper's last words to tell what went wrong.
constexpr LONGLONG kOutputShown = 2000;

// In Unicode: the tests may run from a folder named in any script, whatever the code page.
std::wstring ThisProgramsFolder()
{
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring Wide(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    const int length = static_cast<int>(text.size());
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

// The arguments are paths and numbers: quoting each is enough, none holds a quote.
std::wstring CommandLine(const std::wstring& program, const std::vector<std::string>& arguments)
{
    std::wstring line = L'"' + program + L'"';
    for (const std::string& argument : arguments) line += L" \"" + Wide(argument) + L'"';
    return line;
}

// A file in the temporary folder that the child inherits as its output, removed when closed.
HANDLE NewOutputFile()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
    std::wstring path(MAX_PATH, L'\0');
    if (folder.empty() || !GetTempFileNameW(folder.c_str(), L"chi", 0, path.data()))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileW(path.c_str(),
                       GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherited,
                       CREATE_ALWAYS,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                       nullptr);
}

std::string LastBytesOf(HANDLE file)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return {};
    const LONGLONG shown = std::min<LONGLONG>(size.QuadPart, kOutputShown);
    LARGE_INTEGER start{};
    start.QuadPart = size.QuadPart - shown;
    std::string bytes(static_cast<std::size_t>(shown), '\0');
    DWORD read = 0;
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
        !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        return {};
    }
    bytes.resize(read);
    return bytes;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& programName, const std::vector<std::string>& arguments)
    : m_state(std::make_unique<State>())
{
    const std::wstring program = ThisProgramsFolder() + Wide(programName);
    std::wstring line = CommandLine(program, arguments);
    m_state->output = NewOutputFile();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (m_state->output != INVALID_HANDLE_VALUE) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = m_state->output;
        startup.hStdError = m_state->output;
    }
    PROCESS_INFORMATION info{};
    if (CreateProcessW(
            program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        m_state->process = info.hProcess;
    } else {
        m_state->startError = GetLastError();
    }
}

ChildProcess::~ChildProcess()
{
    Kill();
    if (m_state->output != INVALID_HANDLE_VALUE) CloseHandle(m_state->output);
}

void ChildProcess::Kill()
{
    if (!m_state->process) return;
    TerminateProcess(m_state->process, 1);
    WaitForSingleObject(m_state->process, kEndingLimit);
    CloseHandle(m_state->process);
    m_state->process = nullptr;
}

bool ChildProcess::Started() const
{
    return m_state->startError == ERROR_SUCCESS;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit)
{
    if (!m_state->process) return std::nullopt;
    if (WaitForSingleObject(m_state->process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        if (GetExitCodeProcess(m_state->process, &exitCode)) m_state->exitCode = exitCode;
    }
    Kill();
    if (!m_state->exitCode) return std::nullopt;
    return static_cast<int>(*m_state->exitCode);
}

std::string ChildProcess::StartFailure() const
{
    if (Started()) return {};
    return "CreateProcessW failed with error " + std::to_string(m_state->startError);
}

std::string ChildProcess::EndStatus() const
{
    DWORD exitCode = STILL_ACTIVE;
    if (m_state->process && GetExitCodeProcess(m_state->process, &exitCode) && exitCode != STILL_ACTIVE) {
        m_state->exitCode = exitCode;
    }
    if (!m_state->exitCode) return {};
    std::ostringstream status;
    status << "0x" << std::hex << *m_state->exitCode;
    return status.str();
}

std::string ChildProcess::OutputEnd() const
{
    return m_state->output == INVALID_HANDLE_VALUE ? std::string{} : LastBytesOf(m_state->output);
}

}  // namespace quorvane::testing
