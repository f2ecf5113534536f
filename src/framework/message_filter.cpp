#include "message_filter.h"

#include "system_calls.h"

void AfxAllowFromLowerRights(HWND window, UINT message)
{
    const auto changeFilter = AfxSystemCalls().ChangeWindowMessageFilterEx;
    if (changeFilter != nullptr) changeFilter(window, message, MSGFLT_ALLOW, nullptr);
}
