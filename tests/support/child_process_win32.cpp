#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "child_process.h"

namespace quorvane::testing {

struct ChildProcess::State {
    HANDLE process = nullptr;
};

namespace {

// A terminated process ends at once; the bound only keeps a broken system from hanging the test.
constexpr DWORD kEndingLimit = 10000;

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

}  // namespace

ChildProcess::ChildProcess(const std::string& programName, const std::vector<std::string>& arguments)
    : m_state(std::make_unique<State>())
{
    const std::wstring program = ThisProgramsFolder() + Wide(programName);
    std::wstring line = CommandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(
            program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        m_state->process = info.hProcess;
    }
}

ChildProcess::~ChildProcess()
{
    Kill();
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
    return m_state->process != nullptr;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit)
{
    if (!m_state->process) return std::nullopt;
    std::optional<int> code;
    if (WaitForSingleObject(m_state->process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        if (GetExitCodeProcess(m_state->process, &exitCode)) code = static_cast<int>(exitCode);
    }
    Kill();
    return code;
}

}  // namespace quorvane::testing
