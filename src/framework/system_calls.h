#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The Windows functions of the framework whose answer depends on the Windows it runs on, in one
// table. The program calls the system's own, null where that Windows lacks one; a test may stand in
// for any of them for its own length, to answer as another Windows would: Windows 7 without its
// update, say, or a read that blocks until it is cancelled.
struct AfxWin32Calls {
    BOOL(WINAPI* SetDefaultDllDirectories)(DWORD);  // Windows 8, or 7 with KB2533623
    decltype(&::SetDllDirectoryW) SetDllDirectoryW;
    BOOL(WINAPI* ChangeWindowMessageFilterEx)(HWND, UINT, DWORD, CHANGEFILTERSTRUCT*);
    decltype(&::CancelSynchronousIo) CancelSynchronousIo;
    decltype(&::ShutdownBlockReasonCreate) ShutdownBlockReasonCreate;  // a stub under Wine
    decltype(&::ShutdownBlockReasonDestroy) ShutdownBlockReasonDestroy;
};

AfxWin32Calls& AfxSystemCalls();
