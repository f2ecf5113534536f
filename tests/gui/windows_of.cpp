/*
 * Finds windows and reads or sets their texts for GUI tests, through Win32 calls. Each enumeration
 * passes a local search record to its callback through the LPARAM. The top-level search collects
 * every visible match, while the descendant search stops at the first window whose id and class
 * both match. Texts are asked for by message, with a length query first to size the buffer, in the
 * ANSI or the wide form.
 */
#include "windows_of.h"

namespace quorvane::gui {
namespace {

struct Search {
    std::optional<DWORD> processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM lParam)
{
    auto& search = *reinterpret_cast<Search*>(lParam);
    // An empty processId accepts visible windows of any process.
    if (::IsWindowVisible(window) && (!search.processId || ProcessOf(window) == *search.processId)) {
        search.found.push_back(window);
    }
    // TRUE keeps EnumWindows going, so every top-level window is checked.
    return TRUE;
}

struct DescendantSearch {
    int id;
    const std::string& className;
    HWND found;
};

BOOL CALLBACK FindDescendant(HWND window, LPARAM lParam)
{
    auto& search = *reinterpret_cast<DescendantSearch*>(lParam);
    // Both the id and the class must match; returning TRUE moves on to the next window.
    if (::GetDlgCtrlID(window) != search.id || ClassOf(window) != search.className) return TRUE;
    search.found = window;
    // FALSE ends EnumChildWindows at the first match.
    return FALSE;
}

}  // namespace

std::vector<HWND> TopLevelWindowsOf(std::optional<DWORD> processId)
{
    Search search{processId, {}};
    ::EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    // GW_CHILD gives the first child and GW_HWNDNEXT the next one down the z-order. Null ends the
    // walk, so a window without children gives an empty vector.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

HWND DescendantOf(HWND parent, int id, const std::string& className)
{
    DescendantSearch search{id, className, nullptr};
    ::EnumChildWindows(parent, FindDescendant, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND OwnerOf(HWND window)
{
    return ::GetWindow(window, GW_OWNER);
}

DWORD ProcessOf(HWND window)
{
    // If the call writes nothing here, the 0 it starts with is returned.
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    return processId;
}

std::string ClassOf(HWND window)
{
    // Zeroed and sized by sizeof name, so the call cannot write past the array.
    char name[256] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

namespace {

// The ANSI and the Unicode message functions take the same arguments.
template <class Char> std::basic_string<Char> TextByMessage(HWND window, decltype(&::SendMessageA) send)
{
    const auto length = send(window, WM_GETTEXTLENGTH, 0, 0);
    // One more than the reported length, for the terminating null that WM_GETTEXT writes; a length
    // of 5 gives a 6-character buffer.
    std::basic_string<Char> text(static_cast<std::size_t>(length) + 1, Char{});
    const auto copied = send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // Cut to the count WM_GETTEXT copied, which excludes the null, so no trailing null is left in
    // the returned string.
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

}  // namespace

std::string TextOf(HWND window)
{
    return TextByMessage<char>(window, ::SendMessageA);
}

std::wstring WideTextOf(HWND window)
{
    return TextByMessage<wchar_t>(window, ::SendMessageW);
}

void SetTextOf(HWND window, const std::string& text)
{
    ::SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SetTextOf(HWND window, const std::wstring& text)
{
    ::SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string Ansi(const wchar_t* text)
{
    // With a length of -1 the size counts the terminating null, so "ab" in one-byte characters
    // gives 3.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), size, nullptr, nullptr);
    // Drops the null written by the second call, since std::string ends its data with one by
    // itself.
    ansi.pop_back();
    return ansi;
}

}  // namespace quorvane::gui
