#include "system_calls.h"

#include "system_function.h"

AfxWin32Calls& AfxSystemCalls()
{
    static AfxWin32Calls calls{
        SystemFunction<decltype(AfxWin32Calls::SetDefaultDllDirectories)>(::GetModuleHandleW(L"kernel32.dll"),
                                                                          "SetDefaultDllDirectories"),
        ::SetDllDirectoryW,
        SystemFunction<decltype(AfxWin32Calls::ChangeWindowMessageFilterEx)>(
            ::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx"),
        ::CancelSynchronousIo,
        ::ShutdownBlockReasonCreate,
        ::ShutdownBlockReasonDestroy,
    };
    return calls;
}
