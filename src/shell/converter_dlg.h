#pragma once

#include <string>

#include "conversion_worker.h"
#include "dialog.h"
#include "lead_bytes.h"
#include "progress_ctrl.h"
#include "taskbar_progress.h"

// The program's one window: a file name field, "Browse" to fill it, "Change" to convert the file.
class CConverterDlg : public CDialog {
public:
    explicit CConverterDlg(CWnd* pParent);
    const MessageMap* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBrowseButton();
    void OnChangeButton();
    void OnDropFiles();
    void OnSetFocus();
    void OnActivate();
    void OnTimer();
    void OnQueryEndSession();
    void OnEndSession();
    void OnTaskbarButtonCreated();
    void OnConversionProgress();
    void OnConversionInPlace();
    void OnConversionEnded();

    bool AcceptsInput() const;
    void EnableInput(bool enable);
    void StopForClosing();
    std::wstring FinishingText() const;

    CEdit m_editFileName;
    HICON m_hAppIcon;
    quorvane::LeadByteSet m_leadBytes;  // of the system's ANSI code page, in which the field's text is
    CConversionWorker m_worker;
    CProgressCtrl m_progressBar;  // only while a conversion that has taken a while runs
    CTaskbarProgress m_taskbar;
    int m_nProgress = 0;             // of kProgressRange
    bool m_bProgressShown = false;   // once the conversion has taken a while
    HWND m_hFocusBefore = nullptr;   // the control that had the focus when the conversion began
    int m_nCloseResult = 0;          // the dialog's end, asked for during a conversion; 0 if none
    std::wstring m_outputPath;       // of the conversion running, for the user to be told of
    bool m_bWritingInPlace = false;  // the output itself is being written over: no stop is taken
};
