#include "conversion_worker.h"

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds kPostInterval{50};

}  // namespace

CConversionWorker::~CConversionWorker()
{
    // The window may be gone already: the thread must not outlive what it uses.
    Stop();
    Wait();
}

void CConversionWorker::Start(HWND notify, const std::string& path, const quorvane::LeadByteSet& leadBytes)
{
    m_hNotify = notify;
    m_bStop = false;
    m_lastPost = {};
    m_thread = std::thread([this, path, leadBytes] {
        const quorvane::ConversionOutcome outcome =
            ConvertFile(path, leadBytes, quorvane::SystemFileAccess(), this);
        ::PostMessageW(m_hNotify, WM_CONVERSION_ENDED, static_cast<WPARAM>(outcome), 0);
    });
}

void CConversionWorker::Wait()
{
    if (m_thread.joinable()) m_thread.join();
}

bool CConversionWorker::GoOn(std::uint64_t bytesRead, std::uint64_t inputSize)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPost >= kPostInterval) {
        m_lastPost = now;
        // A file that grew while it was read stays at the end; one without a length is all past it.
        const std::uint64_t part =
            inputSize == 0 ? kProgressRange : std::min(bytesRead, inputSize) * kProgressRange / inputSize;
        ::PostMessageW(m_hNotify, WM_CONVERSION_PROGRESS, static_cast<WPARAM>(part), 0);
    }
    return !m_bStop;
}
