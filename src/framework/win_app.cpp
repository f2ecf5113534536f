#include "win_app.h"

#include "ansi_code_page.h"
#include "ansi_text.h"
#include "dll_search.h"
#include "exception_text.h"
#include "module_names.h"

namespace {

CWinApp* g_pApp = nullptr;

// The whole path, however long: a buffer too small for it would come back cut.
std::wstring ModulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0) return std::wstring();
        if (length < size) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The help engine is a program of its own, which reads the help file's path in the system's ANSI code
// page. This program's may be another (UTF-8, as its manifest asks), in which WinHelpW would pass it.
UINT SystemAnsiCodePage()
{
    DWORD codePage = CP_ACP;
    ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT,
                     LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                     reinterpret_cast<LPWSTR>(&codePage),
                     sizeof codePage / sizeof(wchar_t));
    return codePage;
}

// The path as the help engine reads it, or, where the system's code page lacks a character of it,
// as WinHelpW passes it.
BOOL AskHelpEngine(HWND window, const std::wstring& helpFilePath, DWORD topic)
{
    const std::optional<std::string> path = ExactAnsiText(helpFilePath, SystemAnsiCodePage());
    return path ? ::WinHelpA(window, path->c_str(), HELP_CONTEXT, topic)
                : ::WinHelpW(window, helpFilePath.c_str(), HELP_CONTEXT, topic);
}

}  // namespace

CWinApp::CWinApp()
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    g_pApp = nullptr;
}

int CWinApp::DoMessageBox(const wchar_t* prompt, UINT type, UINT)
{
    const HWND owner = m_pMainWnd != nullptr ? ::GetLastActivePopup(m_pMainWnd->m_hWnd) : nullptr;
    if ((type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
    return ::MessageBoxW(owner, prompt, m_strAppName.c_str(), type);
}

void CWinApp::OnHelp()
{
    if (m_pMainWnd == nullptr) return;
    const DWORD topic = HID_BASE_RESOURCE + m_pMainWnd->m_nIDHelp;
    if (!AskHelpEngine(m_pMainWnd->m_hWnd, m_strHelpFilePath, topic)) {
        AfxMessageBox(L"启动帮助失败。");
    }
}

BOOL CWinApp::Enable3dControlsStatic()
{
    return LOBYTE(LOWORD(::GetVersion())) >= 4;
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp != nullptr ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    return g_pApp != nullptr ? g_pApp->m_hInstance : nullptr;
}

int AfxMessageBox(const wchar_t* text, UINT type, UINT helpId)
{
    return g_pApp->DoMessageBox(text, type, helpId);
}

int AfxMessageBox(const char* text, UINT type, UINT helpId)
{
    return AfxMessageBox(WideText(text, AfxGetAnsiCodePage().codePage).c_str(), type, helpId);
}

int AfxWinMain(HINSTANCE instance) noexcept
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;

    // Before anything can load a DLL by name.
    AfxRestrictDllSearch();
    try {
        // A drive without a medium, for instance, then simply fails to open instead of asking the user.
        ::SetErrorMode(::SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        AfxGetAnsiCodePage();  // settled now, before any window or path text
        app->m_hInstance = instance;
        const ModuleNames names = ModuleNamesFromPath(ModulePath());
        app->m_strAppName = names.title;
        app->m_strHelpFilePath = names.helpFilePath;

        app->InitInstance();
        app->m_pMainWnd = nullptr;
        return app->ExitInstance();
    } catch (...) {
        // The main window's object, if there was one, went with the unwinding.
        app->m_pMainWnd = nullptr;
        AfxMessageBox(DescribeCurrentException().text);
        return -1;
    }
}
