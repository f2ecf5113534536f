#include "taskbar_progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The shell's taskbar as the program sees it, noting what it is handed. Wine shows no taskbar
// progress, so this is where what the program hands the system can be seen.
class RecordingTaskbar final : public ITaskbarList3 {
public:
    std::vector<std::string> calls;
    ULONG references = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return Unexpected("AddTab"); }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return Unexpected("DeleteTab"); }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return Unexpected("ActivateTab"); }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return Unexpected("SetActiveAlt"); }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override
    {
        return Unexpected("Fullscreen");
    }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) override
    {
        std::ostringstream call;
        call << window << " value " << completed << '/' << total;
        calls.push_back(call.str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG state) override
    {
        std::ostringstream call;
        call << window << " state " << state;
        calls.push_back(call.str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return Unexpected("RegisterTab"); }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return Unexpected("UnregisterTab"); }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return Unexpected("SetTabOrder"); }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return Unexpected("SetTabActive"); }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override
    {
        return Unexpected("ThumbBarAddButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override
    {
        return Unexpected("ThumbBarUpdateButtons");
    }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override
    {
        return Unexpected("ThumbBarSetImageList");
    }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override
    {
        return Unexpected("SetOverlayIcon");
    }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return Unexpected("Tooltip"); }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override
    {
        return Unexpected("SetThumbnailClip");
    }

private:
    HRESULT Unexpected(const char* call)
    {
        calls.push_back(call);
        return E_NOTIMPL;
    }
};

const HWND kWindow = reinterpret_cast<HWND>(0x1234);

// The window's progress against its total, then none: the button is as before.
TEST(TaskbarProgress, HandsTheButtonItsProgressThenNone)
{
    RecordingTaskbar taskbar;
    {
        CTaskbarProgress progress;
        progress.Connect(kWindow, &taskbar);
        EXPECT_EQ(taskbar.references, 2u) << "kept while connected";
        progress.SetProgress(0, 1000);
        progress.SetProgress(500, 1000);
        progress.Clear();
    }
    std::ostringstream window;
    window << kWindow;
    EXPECT_EQ(taskbar.calls,
              (std::vector<std::string>{window.str() + " value 0/1000",
                                        window.str() + " value 500/1000",
                                        window.str() + " state " + std::to_string(TBPF_NOPROGRESS)}));
    EXPECT_EQ(taskbar.references, 1u) << "let go with the object";
}

}  // namespace
