#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "conversion_progress.h"
#include "lead_bytes.h"
#include "word_rotation.h"

// What the worker posts to the window that started it.
constexpr UINT WM_CONVERSION_PROGRESS = WM_APP + 1;  // wParam: the part of the input read, of kProgressRange
constexpr UINT WM_CONVERSION_ENDED = WM_APP + 2;     // wParam: the ConversionOutcome
constexpr UINT WM_CONVERSION_IN_PLACE = WM_APP + 3;  // wParam: TRUE as the output's writing in place begins
constexpr int kProgressRange = 1000;

// One conversion on a thread of its own, so that the dialog goes on answering meanwhile. The thread
// touches no window: it posts its progress, at most about twenty times a second, and its end.
class CConversionWorker : private quorvane::ConversionProgress {
public:
    CConversionWorker() = default;
    ~CConversionWorker() override;
    CConversionWorker(const CConversionWorker&) = delete;
    CConversionWorker& operator=(const CConversionWorker&) = delete;

    // The path is a full one: nothing done meanwhile to the current folder can move the conversion.
    // False if no thread could be started.
    bool Start(HWND notify, const std::string& fullPath, const quorvane::LeadByteSet& leadBytes);
    // From Start until the end has been taken with Wait.
    bool IsRunning() const { return m_hThread != nullptr; }
    // The conversion ends as a failure would wherever it may still stop, and no step that cannot be
    // stopped begins afterwards; a read or write of the temporary that blocks is cancelled. One
    // that starts blocking just after a stop was asked is cancelled by the next: ask again until
    // the conversion has ended.
    void Stop();
    // Whether the session may end now: not while the output is written in place. Once it may, no
    // step that cannot be stopped begins until Windows has said whether the session ends: Stop if
    // it does, SessionGoesOn if not.
    bool LetSessionEnd();
    void SessionGoesOn();
    // Returns once the thread has ended, or the time has passed; whether it has ended.
    bool Wait(DWORD milliseconds = INFINITE);

private:
    static unsigned __stdcall Run(void* worker);
    bool GoOn(std::uint64_t bytesRead, std::uint64_t inputSize) override;
    bool Begin(quorvane::ConversionStep step) override;
    void End(quorvane::ConversionStep step) override;
    void Cancellable(bool inside) override;

    HANDLE m_hThread = nullptr;
    std::string m_path;
    quorvane::LeadByteSet m_leadBytes;
    std::atomic<bool> m_bStop = false;
    // Taken by a stop and by whatever it must not slip in between: a step's beginning, a read or
    // write becoming cancellable, the session's end let happen.
    std::mutex m_stepLock;
    std::condition_variable m_sessionDecided;
    bool m_bCancellable = false;    // inside a read or write that a stop may cancel
    bool m_bInPlace = false;        // the output itself is being written over
    bool m_bSessionEnding = false;  // Windows was told that the session may end, and has not said more
    HWND m_hNotify = nullptr;
    std::chrono::steady_clock::time_point m_lastPost;  // the worker's own, as is m_lastPart
    std::uint64_t m_lastPart = 0;
};
