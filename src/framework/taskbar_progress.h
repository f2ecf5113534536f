#pragma once

#include "wnd.h"  // brings windows.h, which the shell's headers need first

#include <shobjidl.h>

// A window's progress shown on its taskbar button, where the system has one (Windows 7 on). The
// button can show it only once the shell has made it, which it tells the window with
// ButtonCreatedMessage; until then, and where there is none, nothing is shown.
class CTaskbarProgress {
public:
    CTaskbarProgress() = default;
    ~CTaskbarProgress();
    CTaskbarProgress(const CTaskbarProgress&) = delete;
    CTaskbarProgress& operator=(const CTaskbarProgress&) = delete;

    static UINT ButtonCreatedMessage();
    // Has the window told, also where this program runs as administrator and the shell does not.
    static void ListenForButton(HWND window);
    // Takes the shell's taskbar for the window's button; also when the button is made again, after
    // Explorer restarted.
    void Connect(HWND window);
    // The same through a taskbar given, which is kept until the object goes or connects again.
    void Connect(HWND window, ITaskbarList3* taskbar);

    void SetProgress(ULONGLONG completed, ULONGLONG total);
    void Clear();

private:
    void Release();

    HWND m_hWnd = nullptr;
    ITaskbarList3* m_pTaskbar = nullptr;
    bool m_bComStarted = false;
};
