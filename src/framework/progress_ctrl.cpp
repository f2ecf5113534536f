#include "progress_ctrl.h"

bool CProgressCtrl::Create(const RECT& dialogUnits, CWnd* pParentWnd, UINT nID)
{
    RECT pixels = dialogUnits;
    ::MapDialogRect(pParentWnd->m_hWnd, &pixels);
    m_hWnd = ::CreateWindowExW(0,
                               PROGRESS_CLASSW,
                               nullptr,
                               WS_CHILD,
                               pixels.left,
                               pixels.top,
                               pixels.right - pixels.left,
                               pixels.bottom - pixels.top,
                               pParentWnd->m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)),
                               ::GetModuleHandleW(nullptr),
                               nullptr);
    return m_hWnd != nullptr;
}

void CProgressCtrl::DestroyWindow()
{
    if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}
