#pragma once

#include "wnd.h"  // brings windows.h, which the common dialog header needs first

#include <commdlg.h>

#include <string>

// The system's Explorer-style, resizable file-open dialog, for one run. It runs in Unicode, so that
// the chosen path comes back exactly as the user chose it, whatever the ANSI code page holds.
class CFileDialog {
public:
    // The filter is given in the ANSI code page as "Text(*.txt)|*.txt||"; without a parent the
    // dialog belongs to the main window.
    CFileDialog(DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when a file was chosen; IDCANCEL when cancelled, closed or failed.
    INT_PTR DoModal();
    // The chosen file's full path.
    std::wstring GetPathName() const { return m_strFileName.c_str(); }

    // What DoModal hands the system; filled in by the constructor, the owner by DoModal.
    OPENFILENAMEW m_ofn{};

private:
    static UINT_PTR CALLBACK HookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    CWnd* m_pParentWnd;
    std::wstring m_strFilter;  // the system's form: entries separated by zero characters
    // Room for the longest path Windows has, 32,767 characters and the terminating zero, so that a
    // file chosen in a deep folder reaches the field whole.
    std::wstring m_strFileName = std::wstring(32768, L'\0');
};
