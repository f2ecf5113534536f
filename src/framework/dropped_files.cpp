#include "dropped_files.h"

#include "message_filter.h"

namespace {

// Not named by the system's headers: the message that carries a drop's data across that barrier.
constexpr UINT kCopyGlobalData = 0x0049;

}  // namespace

void AfxAcceptDroppedFiles(HWND window)
{
    ::DragAcceptFiles(window, TRUE);
    for (const UINT message : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, kCopyGlobalData}) {
        AfxAllowFromLowerRights(window, message);
    }
}

std::wstring AfxFirstDroppedFile(HDROP drop)
{
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    const UINT copied = length != 0 ? ::DragQueryFileW(drop, 0, path.data(), length + 1) : 0;
    path.resize(copied);
    ::DragFinish(drop);
    return path;
}
