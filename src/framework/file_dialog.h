#pragma once

#include "wnd.h"  // brings windows.h, which the common dialog header needs first

#include <commdlg.h>

#include <string>

// The system's Explorer-style, resizable file-open dialog, for one run.
class CFileDialog {
public:
    // The filter is given as "Text(*.txt)|*.txt||"; without a parent the dialog belongs to the
    // main window.
    CFileDialog(DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when a file was chosen; IDCANCEL when cancelled, closed or failed.
    INT_PTR DoModal();
    // The chosen file's full path.
    std::string GetPathName() const { return m_szFileName; }

    // What DoModal hands the system; filled in by the constructor, the owner by DoModal.
    OPENFILENAMEA m_ofn{};

private:
    static UINT_PTR CALLBACK HookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    CWnd* m_pParentWnd;
    std::string m_strFilter;  // the system's form: entries separated by zero bytes
    char m_szFileName[MAX_PATH] = {};
};
