/*
 * Reads a window's whole text in Unicode, then gives it in the ANSI code page only where every
 * character converts exactly.
 */
#include "wnd.h"

#include "ansi_code_page.h"
#include "ansi_text.h"

std::optional<std::string> CWnd::GetWindowText() const
{
    // One more character for the terminator that GetWindowTextW writes; the length it reports may
    // be larger than what is copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    const int copied = ::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()));
    // Cut to what was copied; zero leaves the text empty.
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return ExactAnsiText(text, AfxGetAnsiCodePage().codePage);
}
