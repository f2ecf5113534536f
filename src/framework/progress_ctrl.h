#pragma once

#include "wnd.h"  // brings windows.h, which the common controls header needs first

#include <commctrl.h>

// The system's progress bar, made at run time as a child of a dialog; its classes must have been
// registered (AfxInitCommonControls with ICC_PROGRESS_CLASS).
class CProgressCtrl : public CWnd {
public:
    CProgressCtrl() = default;
    ~CProgressCtrl() override { DestroyWindow(); }

    // The rectangle in the parent's dialog units; hidden until shown.
    bool Create(const RECT& dialogUnits, CWnd* pParentWnd, UINT nID);
    void DestroyWindow();
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, lower, upper); }
    void SetPos(int position) { SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)); }
};
