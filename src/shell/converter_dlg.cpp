#include "converter_dlg.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ansi_code_page.h"
#include "ansi_text.h"
#include "common_controls.h"
#include "dropped_files.h"
#include "file_dialog.h"
#include "full_path.h"
#include "output_naming.h"
#include "paint_dc.h"
#include "resource.h"
#include "system_calls.h"
#include "win_app.h"
#include "word_rotation.h"

namespace {

// A conversion that ends sooner shows no progress, so that no bar flashes.
constexpr UINT_PTR kShowProgressTimer = 1;
constexpr UINT kShowProgressAfter = 500;  // ms
// Once closed, the stop is asked again this often, in case a read or write began to block just
// after the last ask.
constexpr UINT_PTR kStopAgainTimer = 2;
constexpr DWORD kStopAgainEvery = 100;  // ms
// A stop that takes longer than this is shown in the caption, so that a close that seems to do
// nothing is seen to have been taken.
constexpr UINT_PTR kStoppingTimer = 3;
constexpr UINT kStoppingShownAfter = 500;  // ms
// At the session's end the process goes as soon as WM_ENDSESSION is answered, so a write in place
// is waited for, as long as Windows lets it run: Windows ends a program that holds the end up past
// its own wait (5 s by default), or when the user chooses to. Bounded all the same, since nothing
// can cancel some reads.
constexpr std::chrono::seconds kSessionEndWait{30};
// The progress bar's place, in dialog units: the free space right of "Change" and below the field.
constexpr RECT kProgressBarPlace{95, 47, 310, 58};
// What the user cannot touch while a conversion runs; "取消" and the close box stay, to stop it.
constexpr int kInputControls[] = {IDC_FILE_NAME, IDC_BROWSE, IDC_CHANGE, IDOK};

// Explorer's "Copy as path" wraps a path in double quotes, which no file name can hold: a text in
// one pair of them names the path inside.
std::string Unquoted(const std::string& text)
{
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.find('"', 1) == text.size() - 1;
    return quoted ? text.substr(1, text.size() - 2) : text;
}

quorvane::LeadByteSet ActiveLeadBytes()
{
    const AnsiCodePage& ansi = AfxGetAnsiCodePage();
    std::vector<quorvane::LeadByteSet::Range> ranges;
    for (const auto& [first, last] : ansi.leadByteRanges) ranges.push_back({first, last});
    return quorvane::LeadByteSet::ForCodePage(ansi.codePage, ranges);
}

}  // namespace

CConverterDlg::CConverterDlg(CWnd* pParent)
    : CDialog(IDD_CONVERTER_DIALOG, pParent),
      m_hAppIcon(::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_APP_ICON))),
      m_leadBytes(ActiveLeadBytes())
{
}

const CCmdTarget::MessageMap* CConverterDlg::GetMessageMap() const
{
    static const MessageMapEntry entries[] = {
        OnMessage(WM_PAINT, &CConverterDlg::OnPaint),
        OnCursorMessage(WM_QUERYDRAGICON, &CConverterDlg::OnQueryDragIcon),
        OnCommand(IDC_BROWSE, BN_CLICKED, &CConverterDlg::OnBrowseButton),
        OnCommand(IDC_CHANGE, BN_CLICKED, &CConverterDlg::OnChangeButton),
        OnMessage(WM_DROPFILES, &CConverterDlg::OnDropFiles),
        OnMessage(WM_SETFOCUS, &CConverterDlg::OnSetFocus),
        OnMessage(WM_ACTIVATE, &CConverterDlg::OnActivate),
        OnMessage(WM_TIMER, &CConverterDlg::OnTimer),
        OnMessage(WM_QUERYENDSESSION, &CConverterDlg::OnQueryEndSession),
        OnMessage(WM_ENDSESSION, &CConverterDlg::OnEndSession),
        OnMessage(CTaskbarProgress::ButtonCreatedMessage(), &CConverterDlg::OnTaskbarButtonCreated),
        OnMessage(WM_CONVERSION_PROGRESS, &CConverterDlg::OnConversionProgress),
        OnMessage(WM_CONVERSION_IN_PLACE, &CConverterDlg::OnConversionInPlace),
        OnMessage(WM_CONVERSION_ENDED, &CConverterDlg::OnConversionEnded),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

void CConverterDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_FILE_NAME, m_editFileName);
}

BOOL CConverterDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hAppIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hAppIcon));
    AfxAcceptDroppedFiles(m_hWnd);
    CTaskbarProgress::ListenForButton(m_hWnd);
    return TRUE;  // the focus goes to the first tab stop, the default button
}

// Minimised, the dialog shows its icon in the middle of what is left of it.
void CConverterDlg::OnPaint()
{
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(&client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_hAppIcon);
}

HCURSOR CConverterDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hAppIcon);
}

void CConverterDlg::OnBrowseButton()
{
    // Disabled meanwhile, yet a script or an accessibility client may still click it.
    if (!AcceptsInput()) return;
    CFileDialog dialog(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "File(*.*)|*.*||", nullptr);
    if (dialog.DoModal() != IDOK) return;
    m_editFileName.SetWindowText(dialog.GetPathName().c_str());
}

void CConverterDlg::OnChangeButton()
{
    if (!AcceptsInput()) return;  // one conversion at a time, and none once closed
    // The path is resolved here, once, to the file that Windows opens for it now: the output is
    // named from that, beside it, and nothing done to the current folder later can move either. A
    // path that the code page cannot hold exactly would name another file, or none: it is refused
    // as a file that does not open, and nothing is touched.
    const std::optional<std::string> text = m_editFileName.GetWindowText();
    const std::optional<std::string> path = text ? AfxFullPathName(Unquoted(*text)) : std::nullopt;
    if (!path || !m_worker.Start(m_hWnd, *path, m_leadBytes)) {
        AfxMessageBox(std::string(MessageText(quorvane::ConversionOutcome::OpenFailed)).c_str(), MB_OK, 0);
        return;
    }
    m_nProgress = 0;
    m_outputPath = WideText(quorvane::DeriveOutputPath(*path, m_leadBytes), AfxGetAnsiCodePage().codePage);
    // Its end is taken only once this handler has returned.
    EnableInput(false);
    ::SetTimer(m_hWnd, kShowProgressTimer, kShowProgressAfter, nullptr);
}

// "确定" and Enter do nothing while a conversion runs.
void CConverterDlg::OnOK()
{
    if (AcceptsInput()) CDialog::OnOK();
}

// Closed during a conversion, the dialog stops it and ends once it has ended, showing nothing if it
// stopped. One that writes in place finishes first, and says so; whatever else came of it is shown
// before the dialog ends.
void CConverterDlg::OnCancel()
{
    if (!m_worker.IsRunning()) {
        CDialog::OnCancel();
        return;
    }
    if (m_nCloseResult != 0) return;
    m_nCloseResult = IDCANCEL;
    StopForClosing();
    ::SetTimer(m_hWnd, kStopAgainTimer, kStopAgainEvery, nullptr);
}

// Once closed, nothing can be pressed any more, so that the user sees the close was taken.
void CConverterDlg::StopForClosing()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
    ::EnableMenuItem(::GetSystemMenu(m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (m_bWritingInPlace) ::SetWindowTextW(m_hWnd, FinishingText().c_str());
    ::SetTimer(m_hWnd, kStoppingTimer, kStoppingShownAfter, nullptr);
    m_worker.Stop();
}

// Neither a command nor a drop starts anything while a conversion runs, nor once the dialog has been
// closed: it ends as soon as the conversion has.
bool CConverterDlg::AcceptsInput() const
{
    return !m_worker.IsRunning() && m_nCloseResult == 0;
}

// Windows is told why the session's end is held up while the output is written over, and shows it.
// Otherwise it may end: nothing that it would cut begins until Windows has said whether it does.
void CConverterDlg::OnQueryEndSession()
{
    SetMessageResult(m_worker.LetSessionEnd() ? TRUE : FALSE);
}

// The session ends once this returns, and the process with it: the conversion is stopped here, or
// let finish where it writes in place, for as long as Windows may be expected to wait.
void CConverterDlg::OnEndSession()
{
    if (GetCurrentMessage().wParam == FALSE) {
        m_worker.SessionGoesOn();
        return;
    }
    if (!m_worker.IsRunning()) return;
    m_nCloseResult = IDCANCEL;
    StopForClosing();
    const auto giveUp = std::chrono::steady_clock::now() + kSessionEndWait;
    while (!m_worker.Wait(kStopAgainEvery) && std::chrono::steady_clock::now() < giveUp) m_worker.Stop();
    EndDialog(m_nCloseResult);
}

void CConverterDlg::OnDropFiles()
{
    const std::wstring path = AfxFirstDroppedFile(reinterpret_cast<HDROP>(GetCurrentMessage().wParam));
    if (!AcceptsInput() || path.empty()) return;
    m_editFileName.SetWindowText(path.c_str());
}

// While a conversion runs, the dialog itself keeps the focus, so that Escape still reaches it; the
// system would give it to the control that had it, which is disabled.
void CConverterDlg::OnSetFocus()
{
    if (!m_worker.IsRunning()) Default();
}

// Back from another window during a conversion, the focus goes to the dialog itself too, not to the
// control that the system remembers, which is disabled.
void CConverterDlg::OnActivate()
{
    if (!m_worker.IsRunning()) {
        Default();
        return;
    }
    if (LOWORD(GetCurrentMessage().wParam) != WA_INACTIVE) ::SetFocus(m_hWnd);
}

void CConverterDlg::OnTimer()
{
    if (GetCurrentMessage().wParam == kStopAgainTimer) {
        m_worker.Stop();
        return;
    }
    if (GetCurrentMessage().wParam == kStoppingTimer) {
        ::KillTimer(m_hWnd, kStoppingTimer);
        if (!m_bWritingInPlace) ::SetWindowTextW(m_hWnd, L"Stopping the conversion\u2026");
        return;
    }
    if (GetCurrentMessage().wParam != kShowProgressTimer) {
        Default();
        return;
    }
    ::KillTimer(m_hWnd, kShowProgressTimer);
    if (AfxInitCommonControls(ICC_PROGRESS_CLASS) &&
        m_progressBar.Create(kProgressBarPlace, this, IDC_PROGRESS)) {
        m_progressBar.SetRange32(0, kProgressRange);
        m_progressBar.SetPos(m_nProgress);
        m_progressBar.ShowWindow(SW_SHOWNA);
    }
    m_bProgressShown = true;
    m_taskbar.SetProgress(static_cast<ULONGLONG>(m_nProgress), kProgressRange);
}

void CConverterDlg::OnTaskbarButtonCreated()
{
    m_taskbar.Connect(m_hWnd);
}

void CConverterDlg::OnConversionProgress()
{
    m_nProgress = static_cast<int>(GetCurrentMessage().wParam);
    if (!m_bProgressShown) return;
    m_progressBar.SetPos(m_nProgress);
    m_taskbar.SetProgress(static_cast<ULONGLONG>(m_nProgress), kProgressRange);
}

void CConverterDlg::OnConversionInPlace()
{
    m_bWritingInPlace = GetCurrentMessage().wParam != FALSE;
    if (m_bWritingInPlace) {
        AfxSystemCalls().ShutdownBlockReasonCreate(m_hWnd, FinishingText().c_str());
        if (m_nCloseResult != 0) ::SetWindowTextW(m_hWnd, FinishingText().c_str());
    } else {
        AfxSystemCalls().ShutdownBlockReasonDestroy(m_hWnd);
    }
}

std::wstring CConverterDlg::FinishingText() const
{
    return L"Finishing " + m_outputPath + L": stopping now would leave it cut";
}

// The progress goes before the box appears, and the controls come back as they were. A dialog
// closed meanwhile ends after the box, and without one only where the conversion stopped.
void CConverterDlg::OnConversionEnded()
{
    const auto outcome = static_cast<quorvane::ConversionOutcome>(GetCurrentMessage().wParam);
    m_worker.Wait();
    ::KillTimer(m_hWnd, kShowProgressTimer);
    ::KillTimer(m_hWnd, kStopAgainTimer);
    ::KillTimer(m_hWnd, kStoppingTimer);
    if (m_bWritingInPlace) AfxSystemCalls().ShutdownBlockReasonDestroy(m_hWnd);
    m_bWritingInPlace = false;
    m_progressBar.DestroyWindow();
    if (m_bProgressShown) m_taskbar.Clear();
    m_bProgressShown = false;
    if (m_nCloseResult == 0) EnableInput(true);
    if (outcome != quorvane::ConversionOutcome::Stopped) {
        AfxMessageBox(std::string(MessageText(outcome)).c_str(), MB_OK, 0);
    }
    if (m_nCloseResult != 0) EndDialog(m_nCloseResult);
}

void CConverterDlg::EnableInput(bool enable)
{
    if (!enable) {
        m_hFocusBefore = ::GetFocus();
        ::SetFocus(m_hWnd);
    }
    for (const int id : kInputControls) ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
    if (enable && m_hFocusBefore != nullptr) {
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hFocusBefore), TRUE);
    }
}
