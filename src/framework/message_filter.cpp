#include "message_filter.h"

#include "system_function.h"

void AfxAllowFromLowerRights(HWND window, UINT message)
{
    using ChangeWindowMessageFilterExFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, CHANGEFILTERSTRUCT*);
    static const auto changeFilter = SystemFunction<ChangeWindowMessageFilterExFunction>(
        ::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx");
    if (changeFilter != nullptr) changeFilter(window, message, MSGFLT_ALLOW, nullptr);
}
