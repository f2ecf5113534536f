#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "lead_bytes.h"
#include "word_rotation.h"

// What the worker posts to the window that started it.
constexpr UINT WM_CONVERSION_PROGRESS = WM_APP + 1;  // wParam: the part of the input read, of kProgressRange
constexpr UINT WM_CONVERSION_ENDED = WM_APP + 2;     // wParam: the ConversionOutcome
constexpr int kProgressRange = 1000;

// One conversion on a thread of its own, so that the dialog goes on answering meanwhile. The thread
// touches no window: it posts its progress, at most about twenty times a second, and its end.
class CConversionWorker : private quorvane::ConversionProgress {
public:
    CConversionWorker() = default;
    ~CConversionWorker() override;
    CConversionWorker(const CConversionWorker&) = delete;
    CConversionWorker& operator=(const CConversionWorker&) = delete;

    void Start(HWND notify, const std::string& path, const quorvane::LeadByteSet& leadBytes);
    // From Start until the end has been taken with Wait.
    bool IsRunning() const { return m_thread.joinable(); }
    // The conversion ends at its next block, as a failure would, unless it writes in place.
    void Stop() { m_bStop = true; }
    // Returns once the thread has ended: at once after its end was posted.
    void Wait();

private:
    bool GoOn(std::uint64_t bytesRead, std::uint64_t inputSize) override;

    std::thread m_thread;
    std::atomic<bool> m_bStop = false;
    HWND m_hNotify = nullptr;
    std::chrono::steady_clock::time_point m_lastPost;  // the worker's own
};
