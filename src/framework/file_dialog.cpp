#include "file_dialog.h"

#include "ansi_code_page.h"
#include "ansi_text.h"
#include "win_app.h"

namespace {

// "Text(*.txt)|*.txt||" becomes the system's "Text(*.txt)\0*.txt\0\0". Taken character by
// character, so that the second byte of a double-byte character is never taken for a bar.
std::wstring SystemFilter(const char* filter)
{
    std::wstring result = WideText(filter != nullptr ? filter : "", AfxGetAnsiCodePage().codePage);
    for (wchar_t& character : result) {
        if (character == L'|') character = L'\0';
    }
    return result;
}

}  // namespace

CFileDialog::CFileDialog(DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd),
      m_strFilter(SystemFilter(lpszFilter))
{
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFile = m_strFileName.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_strFileName.size());
    m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
    m_ofn.nFilterIndex = 1;
    // Windows shows the Explorer-style dialog only when a hook is given; without one, Vista and
    // later show their newer dialog, which looks and behaves differently.
    m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_ENABLESIZING | OFN_EXPLORER;
    m_ofn.lpfnHook = HookProc;
}

INT_PTR CFileDialog::DoModal()
{
    CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    m_ofn.hwndOwner = owner != nullptr ? owner->m_hWnd : nullptr;
    return ::GetOpenFileNameW(&m_ofn) ? IDOK : IDCANCEL;
}

// Every message is left to the dialog's own processing.
UINT_PTR CALLBACK CFileDialog::HookProc(HWND, UINT, WPARAM, LPARAM) noexcept
{
    return 0;
}
