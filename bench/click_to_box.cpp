// Times quorvane.exe as its user meets it: from "Change" pressed to the message box, on one input,
// with the program's peak memory. Several programs given (the build before a change and after it,
// say) take turns, so that a disturbance of the machine falls on all of them alike.
//
//   quorvane_click_to_box [--rounds N] INPUT PROGRAM...
//
// N rounds (5 unless given) after one warm-up; scripts/bench.sh asks for one at a time, to take
// turns with a native copy and with a 2-byte input.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "timing.h"

namespace quorvane::bench {
namespace {

constexpr int kDefaultRounds = 5;
constexpr int kChangeId = 1002;
constexpr int kFileNameId = 1000;

struct Found {
    DWORD processId;
    HWND owner;  // the dialog's own windows have none; a message box has the dialog
    HWND window = nullptr;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM lParam)
{
    auto* found = reinterpret_cast<Found*>(lParam);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    char className[16] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (processId == found->processId && ::IsWindowVisible(window) && std::string(className) == "#32770" &&
        ::GetWindow(window, GW_OWNER) == found->owner) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

HWND WindowOf(DWORD processId, HWND owner)
{
    Found found{processId, owner};
    ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// Polls every millisecond, for at most a minute.
template <class Probe> HWND WaitFor(Probe probe)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        const HWND found = probe();
        if (found != nullptr || std::chrono::steady_clock::now() >= deadline) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct Run {
    double seconds;
    SIZE_T peakWorkingSet;
};

std::optional<Run> RunOnce(const std::wstring& program, const std::wstring& input)
{
    std::wstring commandLine = L'"' + program + L'"';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(),
                          commandLine.data(),
                          nullptr,
                          nullptr,
                          FALSE,
                          0,
                          nullptr,
                          nullptr,
                          &startup,
                          &process)) {
        return std::nullopt;
    }
    std::optional<Run> run;
    const HWND dialog = WaitFor([&] { return WindowOf(process.dwProcessId, nullptr); });
    if (dialog != nullptr) {
        ::SendMessageW(
            ::GetDlgItem(dialog, kFileNameId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(input.c_str()));
        const auto clicked = std::chrono::steady_clock::now();
        ::PostMessageW(::GetDlgItem(dialog, kChangeId), BM_CLICK, 0, 0);
        const HWND box = WaitFor([&] { return WindowOf(process.dwProcessId, dialog); });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        if (box != nullptr && ::GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
            run = Run{seconds, memory.PeakWorkingSetSize};
        }
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        WaitFor([&] { return ::IsWindow(box) ? nullptr : dialog; });
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    if (::WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return run;
}

std::wstring OutputOf(const std::wstring& input)
{
    const std::size_t dot = input.rfind(L'.');
    const std::size_t slash = input.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return input + L"chg";
    return input.substr(0, dot) + L"chg" + input.substr(dot);
}

}  // namespace
}  // namespace quorvane::bench

int wmain(int argc, wchar_t** argv)
{
    using namespace quorvane::bench;
    int rounds = kDefaultRounds;
    if (argc >= 3 && std::wstring_view(argv[1]) == L"--rounds") {
        rounds = _wtoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || rounds < 1) {
        std::fprintf(stderr, "usage: quorvane_click_to_box [--rounds N] INPUT PROGRAM...\n");
        return 2;
    }
    const std::wstring input = argv[1];
    wchar_t** const programs = argv + 2;
    std::vector<std::vector<double>> seconds(static_cast<std::size_t>(argc - 2));
    std::vector<SIZE_T> peaks(seconds.size());
    // One warm-up round, then the timed ones.
    for (int round = 0; round <= rounds; ++round) {
        for (std::size_t program = 0; program < seconds.size(); ++program) {
            const std::optional<Run> run = RunOnce(programs[program], input);
            ::DeleteFileW(OutputOf(input).c_str());
            if (!run) {
                std::fprintf(
                    stderr, "quorvane_click_to_box: run %d of %ls failed\n", round, programs[program]);
                return 1;
            }
            if (round == 0) continue;
            seconds[program].push_back(run->seconds);
            peaks[program] = std::max(peaks[program], run->peakWorkingSet);
        }
    }
    for (std::size_t program = 0; program < seconds.size(); ++program) {
        std::printf("%ls: click to box median %.1f ms of %d (",
                    programs[program],
                    Median(seconds[program]) * 1000,
                    rounds);
        for (const double s : seconds[program]) std::printf(" %.1f", s * 1000);
        std::printf(" ), peak working set %llu KiB\n",
                    static_cast<unsigned long long>(peaks[program] / 1024));
    }
    return 0;
}
