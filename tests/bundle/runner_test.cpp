#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "scratch_dir.h"

namespace {

// Where the runner and the fixture's programs are, in this build and in the bundle alike.
std::wstring BesideThisProgram(const std::wstring& name)
{
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.rfind(L'\\') + 1) + name;
}

std::wstring Wide(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    const int length = static_cast<int>(text.size());
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

std::string FileText(const std::wstring& path)
{
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char chunk[4096];
    DWORD read = 0;
    while (::ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) text.append(chunk, read);
    ::CloseHandle(file);
    return text;
}

// The lines of a console text, without their ends, empty ones left out.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

struct RunnerRun {
    DWORD startError = ERROR_SUCCESS;  // CreateProcessW's, where cmd.exe did not start
    std::optional<DWORD> exitCode;     // nothing if it did not end in time
    std::string output;                // what it printed, in the console's code page
};

// Runs run-tests.cmd in the folder with the system's command processor, as a user would.
RunnerRun RunRunner(const std::wstring& folder)
{
    const std::wstring outputPath = folder + L"\\..\\runner-output.txt";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE output = ::CreateFileW(
        outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return {};
    std::wstring commandProcessor(MAX_PATH, L'\0');
    commandProcessor.resize(::GetSystemDirectoryW(commandProcessor.data(), MAX_PATH));
    commandProcessor += L"\\cmd.exe";
    // As typed at a prompt in the unpacked folder, whose name the command line then need not hold.
    std::wstring commandLine = L"cmd.exe /c run-tests.cmd";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    RunnerRun run;
    if (::CreateProcessW(commandProcessor.c_str(),
                         commandLine.data(),
                         nullptr,
                         nullptr,
                         TRUE,
                         0,
                         nullptr,
                         folder.c_str(),
                         &startup,
                         &process)) {
        if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
            DWORD code = 0;
            ::GetExitCodeProcess(process.hProcess, &code);
            run.exitCode = code;
        } else {
            ::TerminateProcess(process.hProcess, 1);
        }
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        run.startError = ::GetLastError();
    }
    ::CloseHandle(output);
    run.output = FileText(outputPath);
    return run;
}

struct BundleCase {
    const char* name;
    std::vector<const wchar_t*> fixtures;  // runner_fixture_NAME.exe, bundled as NAME_tests.exe
    const char* summary;
    DWORD exitCode;
    friend void PrintTo(const BundleCase& c, std::ostream* os) { *os << c.name; }
};

class Runner : public ::testing::TestWithParam<BundleCase> {};

// The fixture bundle sits in a folder whose name has a space, an ampersand and Chinese characters,
// as a user's may.
TEST_P(Runner, EndsWithCountsLogAndStatus)
{
    const quorvane::testing::ScratchDir scratch;
    const std::wstring folder = Wide(scratch.PathOf("bundle")) + L" & \u6D4B\u8BD5";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(::CopyFileW(
        BesideThisProgram(L"run-tests.cmd").c_str(), (folder + L"\\run-tests.cmd").c_str(), TRUE));
    for (const wchar_t* fixture : GetParam().fixtures) {
        ASSERT_TRUE(
            ::CopyFileW(BesideThisProgram(L"runner_fixture_" + std::wstring(fixture) + L".exe").c_str(),
                        (folder + L'\\' + fixture + L"_tests.exe").c_str(),
                        TRUE));
    }

    const RunnerRun run = RunRunner(folder);
    ASSERT_EQ(run.startError, DWORD{ERROR_SUCCESS}) << "cmd.exe did not start: CreateProcessW's error";
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.output;
    const std::vector<std::string> lines = LinesOf(run.output);
    ASSERT_GE(lines.size(), 2u) << run.output;
    EXPECT_EQ(lines[lines.size() - 2], GetParam().summary);
    EXPECT_TRUE(lines.back().starts_with("Log: ")) << lines.back();
    EXPECT_TRUE(lines.back().ends_with("\\run-tests.log\"")) << lines.back();
    const std::string log = FileText(folder + L"\\run-tests.log");
    EXPECT_EQ(log.find("the fixture's planted failure") != std::string::npos, GetParam().exitCode != 0)
        << log;
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    Runner,
    ::testing::Values(
        BundleCase{"FailingAndSkipping", {L"failing", L"skipping"}, "2 passed, 1 failed, 1 skipped", 1},
        BundleCase{"SkippingOnly", {L"skipping"}, "1 passed, 0 failed, 1 skipped", 0}),
    quorvane::testing::CaseName());

}  // namespace
