#include "child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace quorvane::testing {

struct ChildProcess::State {
    pid_t pid = -1;
    std::FILE* output = std::tmpfile();  // what the child prints; gone when closed
    int startError = 0;
    std::optional<int> exitStatus;
};

namespace {

// Enough of a helper's last words to tell what went wrong.
constexpr long kOutputShown = 2000;

std::string LastBytesOf(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return {};
    const long size = std::ftell(file);
    const long shown = std::min(size, kOutputShown);
    if (std::fseek(file, size - shown, SEEK_SET) != 0) return {};
    std::string bytes(static_cast<std::size_t>(shown), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    return bytes;
}

// As a shell tells it: a signal's number above 128.
int ExitStatus(int waitStatus)
{
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& programName, const std::vector<std::string>& arguments)
    : m_state(std::make_unique<State>())
{
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / programName).string();
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (m_state->output) {
        posix_spawn_file_actions_adddup2(&actions, fileno(m_state->output), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fileno(m_state->output), STDERR_FILENO);
    }
    m_state->startError =
        posix_spawn(&m_state->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (m_state->startError != 0) m_state->pid = -1;
}

ChildProcess::~ChildProcess()
{
    Kill();
    if (m_state->output) std::fclose(m_state->output);
}

void ChildProcess::Kill()
{
    if (m_state->pid <= 0) return;
    ::kill(m_state->pid, SIGKILL);
    ::waitpid(m_state->pid, nullptr, 0);
    m_state->pid = -1;
}

bool ChildProcess::Started() const
{
    return m_state->startError == 0;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit)
{
    if (m_state->pid <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(m_state->pid, &status, WNOHANG);
        if (ended == m_state->pid) {
            m_state->pid = -1;
            m_state->exitStatus = ExitStatus(status);
            return m_state->exitStatus;
        }
        if (ended < 0 || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
    return std::nullopt;
}

std::string ChildProcess::StartFailure() const
{
    if (Started()) return {};
    return std::string("posix_spawn failed: ") + std::strerror(m_state->startError);
}

std::string ChildProcess::EndStatus() const
{
    int status = 0;
    if (m_state->pid > 0 && ::waitpid(m_state->pid, &status, WNOHANG) == m_state->pid) {
        m_state->pid = -1;
        m_state->exitStatus = ExitStatus(status);
    }
    return m_state->exitStatus ? std::to_string(*m_state->exitStatus) : std::string{};
}

std::string ChildProcess::OutputEnd() const
{
    return m_state->output ? LastBytesOf(m_state->output) : std::string{};
}

}  // namespace quorvane::testing
