#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_name.h"
#include "dialog.h"
#include "test_dialog.h"
#include "win_app.h"

namespace {

// The application's message box, with what it was asked to show kept instead of shown.
class CRecordingApp : public CWinApp {
public:
    struct Shown {
        std::wstring prompt;
        CWnd* mainWnd;  // the owner the box would have had
    };

    CRecordingApp() { m_hInstance = ::GetModuleHandleA(nullptr); }
    BOOL InitInstance() override { return FALSE; }
    int DoMessageBox(const wchar_t* prompt, UINT, UINT) override
    {
        m_shown.push_back({prompt, m_pMainWnd});
        return IDOK;
    }

    std::vector<Shown> m_shown;
};

// Once made, the dialog gets two commands through the system's dispatch, as clicks would give
// them: "Throw", then OK.
class CThrowingDialog : public CDialog {
public:
    explicit CThrowingDialog(std::function<void()> thrower)
        : CDialog(IDD_TEST_DIALOG, nullptr),
          m_thrower(std::move(thrower))
    {
    }

    const MessageMap* GetMessageMap() const override
    {
        static const MessageMapEntry entries[] = {
            OnCommand(IDC_THROW, BN_CLICKED, &CThrowingDialog::OnThrow),
        };
        static const MessageMap map{CDialog::GetMessageMap(), entries};
        return &map;
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_THROW, BN_CLICKED), 0);
        ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }

private:
    void OnThrow() { m_thrower(); }

    std::function<void()> m_thrower;
};

struct ThrownCase {
    const char* name;
    std::function<void()> thrower;
    std::wstring prompt;
    friend void PrintTo(const ThrownCase& c, std::ostream* os) { *os << c.name; }
};

class HandlerException : public ::testing::TestWithParam<ThrownCase> {};

// An exception that reached the system from the dialog procedure would end the process, or
// unwind through frames that were never meant to be unwound.
TEST_P(HandlerException, IsShownAndDialogGoesOn)
{
    CRecordingApp app;
    CThrowingDialog dialog(GetParam().thrower);
    app.m_pMainWnd = &dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(app.m_shown.size(), 1u);
    EXPECT_EQ(app.m_shown[0].prompt, GetParam().prompt);
    EXPECT_EQ(app.m_shown[0].mainWnd, &dialog);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    HandlerException,
    ::testing::Values(ThrownCase{"OutOfMemory", [] { throw std::bad_alloc(); }, L"Not enough memory."},
                      ThrownCase{"StandardException",
                                 [] { throw std::runtime_error("the disk is on fire"); },
                                 L"Unexpected error: the disk is on fire"},
                      ThrownCase{"AnythingElse", [] { throw 42; }, L"Unexpected error."}),
    quorvane::testing::CaseName());

// An application whose start-up fails after it has named its main window.
class CFailingApp : public CRecordingApp {
public:
    BOOL InitInstance() override
    {
        CWnd window;
        m_pMainWnd = &window;
        throw std::bad_alloc();
    }
};

TEST(WinMainException, IsShownWithoutTheGoneMainWindowAndRunFails)
{
    CFailingApp app;
    EXPECT_EQ(AfxWinMain(::GetModuleHandleA(nullptr)), -1);
    ASSERT_EQ(app.m_shown.size(), 1u);
    EXPECT_EQ(app.m_shown[0].prompt, L"Not enough memory.");
    EXPECT_EQ(app.m_shown[0].mainWnd, nullptr);
}

}  // namespace
