#include "taskbar_progress.h"

#include "message_filter.h"

CTaskbarProgress::~CTaskbarProgress()
{
    Release();
    if (m_bComStarted) ::CoUninitialize();
}

UINT CTaskbarProgress::ButtonCreatedMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void CTaskbarProgress::ListenForButton(HWND window)
{
    AfxAllowFromLowerRights(window, ButtonCreatedMessage());
}

void CTaskbarProgress::Connect(HWND window)
{
    if (!m_bComStarted) m_bComStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_TaskbarList,
                                  nullptr,
                                  CLSCTX_INPROC_SERVER,
                                  IID_ITaskbarList3,
                                  reinterpret_cast<void**>(&taskbar)))) {
        return;
    }
    if (SUCCEEDED(taskbar->HrInit())) Connect(window, taskbar);
    taskbar->Release();
}

void CTaskbarProgress::Connect(HWND window, ITaskbarList3* taskbar)
{
    Release();
    m_hWnd = window;
    m_pTaskbar = taskbar;
    m_pTaskbar->AddRef();
}

void CTaskbarProgress::SetProgress(ULONGLONG completed, ULONGLONG total)
{
    if (m_pTaskbar != nullptr) m_pTaskbar->SetProgressValue(m_hWnd, completed, total);
}

void CTaskbarProgress::Clear()
{
    if (m_pTaskbar != nullptr) m_pTaskbar->SetProgressState(m_hWnd, TBPF_NOPROGRESS);
}

void CTaskbarProgress::Release()
{
    if (m_pTaskbar != nullptr) m_pTaskbar->Release();
    m_pTaskbar = nullptr;
}
