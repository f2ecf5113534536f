#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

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
    // The conversion ends as a failure would, at its next block or at once where a read or write
    // blocks, unless it writes in place. A read or write that starts blocking just after a stop
    // was asked is cancelled by the next one: ask again until it has ended.
    void Stop();
    // Returns once the thread has ended, or the time has passed; whether it has ended.
    bool Wait(DWORD milliseconds = INFINITE);

private:
    static unsigned __stdcall Run(void* worker);
    bool GoOn(std::uint64_t bytesRead, std::uint64_t inputSize) override;
    void WritingInPlace(bool writing) override;

    HANDLE m_hThread = nullptr;
    std::string m_path;
    quorvane::LeadByteSet m_leadBytes;
    std::atomic<bool> m_bStop = false;
    std::mutex m_inPlaceLock;  // so that no cancellation reaches a write in place that has begun
    bool m_bInPlace = false;
    HWND m_hNotify = nullptr;
    std::chrono::steady_clock::time_point m_lastPost;  // the worker's own, as is m_lastPart
    std::uint64_t m_lastPart = 0;
};
