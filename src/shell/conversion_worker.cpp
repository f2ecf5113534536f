#include "conversion_worker.h"

#include <process.h>

#include <algorithm>

#include "system_calls.h"

namespace {

constexpr std::chrono::milliseconds kPostInterval{50};

}  // namespace

CConversionWorker::~CConversionWorker()
{
    // The window may be gone already: the thread must not outlive what it uses.
    Stop();
    Wait();
}

bool CConversionWorker::Start(HWND notify,
                              const std::string& fullPath,
                              const quorvane::LeadByteSet& leadBytes)
{
    m_hNotify = notify;
    m_path = fullPath;
    m_leadBytes = leadBytes;
    m_bStop = false;
    m_bCancellable = false;
    m_bInPlace = false;
    m_bSessionEnding = false;
    m_lastPost = {};
    m_lastPart = 0;
    // The C runtime's own start, which sets up what it keeps for each thread.
    m_hThread = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &Run, this, 0, nullptr));
    return m_hThread != nullptr;
}

unsigned __stdcall CConversionWorker::Run(void* worker)
{
    auto& self = *static_cast<CConversionWorker*>(worker);
    const quorvane::ConversionOutcome outcome =
        ConvertFile(self.m_path, self.m_leadBytes, quorvane::SystemFileAccess(), &self);
    ::PostMessageW(self.m_hNotify, WM_CONVERSION_ENDED, static_cast<WPARAM>(outcome), 0);
    return 0;
}

void CConversionWorker::Stop()
{
    const std::lock_guard<std::mutex> lock(m_stepLock);
    m_bStop = true;
    // A read or write that waits for what may never come (a pipe, a stalled share) would hold the
    // stop up for as long: it is cancelled, and fails as the stop. No other call is, since its
    // failure would be taken for what it is.
    if (m_bCancellable) AfxSystemCalls().CancelSynchronousIo(m_hThread);
    m_sessionDecided.notify_all();
}

bool CConversionWorker::LetSessionEnd()
{
    const std::lock_guard<std::mutex> lock(m_stepLock);
    if (m_bInPlace) return false;
    m_bSessionEnding = IsRunning();
    return true;
}

void CConversionWorker::SessionGoesOn()
{
    const std::lock_guard<std::mutex> lock(m_stepLock);
    m_bSessionEnding = false;
    m_sessionDecided.notify_all();
}

bool CConversionWorker::Wait(DWORD milliseconds)
{
    if (m_hThread == nullptr) return true;
    if (::WaitForSingleObject(m_hThread, milliseconds) != WAIT_OBJECT_0) return false;
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
    return true;
}

bool CConversionWorker::GoOn(std::uint64_t bytesRead, std::uint64_t inputSize)
{
    // A file that grew while it was read stays at the end; one without a length is all past it.
    const std::uint64_t part =
        inputSize == 0 ? kProgressRange : std::min(bytesRead, inputSize) * kProgressRange / inputSize;
    const auto now = std::chrono::steady_clock::now();
    // The end is always shown, however soon after the last post it comes.
    if (now - m_lastPost >= kPostInterval || (part == kProgressRange && m_lastPart != kProgressRange)) {
        m_lastPost = now;
        m_lastPart = part;
        ::PostMessageW(m_hNotify, WM_CONVERSION_PROGRESS, static_cast<WPARAM>(part), 0);
    }
    return !m_bStop;
}

bool CConversionWorker::Begin(quorvane::ConversionStep step)
{
    std::unique_lock<std::mutex> lock(m_stepLock);
    // A step that the session's end would cut waits until that end is known.
    if (!quorvane::MayStop(step))
        m_sessionDecided.wait(lock, [this] { return !m_bSessionEnding || m_bStop; });
    if (m_bStop) return false;
    if (step == quorvane::ConversionStep::WritingInPlace) {
        m_bInPlace = true;
        ::PostMessageW(m_hNotify, WM_CONVERSION_IN_PLACE, TRUE, 0);
    }
    return true;
}

void CConversionWorker::End(quorvane::ConversionStep step)
{
    if (step != quorvane::ConversionStep::WritingInPlace) return;
    {
        const std::lock_guard<std::mutex> lock(m_stepLock);
        m_bInPlace = false;
    }
    ::PostMessageW(m_hNotify, WM_CONVERSION_IN_PLACE, FALSE, 0);
}

void CConversionWorker::Cancellable(bool inside)
{
    const std::lock_guard<std::mutex> lock(m_stepLock);
    m_bCancellable = inside;
}
