// The main window: a caption-less dialog with a painted background that hosts
// the capture control, lets the user pick what and how to record, and starts,
// stops and times the recording.
#pragma once

#include "afxwin.h"
#include "afxdisp.h"
#include "audio_capture.h"
#include "resource.h"
#include "skin_button.h"
#include "skin_label.h"
#include "tinted_button.h"

// The output format chosen in the radio group; also the value written to the
// control's output-format property.
enum OutputType {
    OUTPUT_WAV = 0,
    OUTPUT_WMA = 1,
    OUTPUT_MP3 = 2,
};

class CRecorderDlg : public CDialog {
public:
    CRecorderDlg(CWnd* pParent = NULL);
    virtual ~CRecorderDlg();

    enum { IDD = IDD_MAIN };

    int m_nTicks;  // timer ticks since the last reset, 100 a second
    // What SetTimer returned for the elapsed-time timer (its id, 1). Nothing
    // reads it back: the timer is killed by its fixed id, which is right also
    // before the first Start, when this is still 0.
    UINT m_nTimerId;
    bool m_bTimerIdle;  // the elapsed-time timer is not running
    CBitmap m_bmpBackground;
    CSkinLabel m_lblRate;
    CSkinLabel m_lblProfile;
    CTintedButton m_grpOutputType;
    CSkinLabel m_lblKhz;
    CSkinLabel m_lblPin;
    CSkinLabel m_lblChannel;
    CSkinLabel m_lblBits;
    CSkinLabel m_lblDevice;
    CSkinLabel m_lblBitrate;
    CTintedButton m_grpAppearance;
    CTintedButton m_rbWave;
    CTintedButton m_rbWma;
    CTintedButton m_rbMp3;
    CSkinButton m_btnMinimize;
    CSkinButton m_btnClose;
    CSkinButton m_btnHelp;
    CSkinButton m_btnStop;
    CSkinButton m_btnStart;
    CComboBox m_cbBitrate;
    CComboBox m_cbProfile;
    CComboBox m_cbBits;
    CComboBox m_cbSampleRate;
    CComboBox m_cbChannel;
    CComboBox m_cbPin;
    CComboBox m_cbDevice;
    CAudioCapture m_capture;
    int m_nOutputType;  // OutputType of the checked radio button, read at Start
    // What an output-type change puts into the output-path field: always
    // empty, since the path is named by the type at the next Start.
    CString m_strOutputFile;
    CString m_strElapsed;
    HICON m_hIcon;
    // The device chosen before it went away, and its input: chosen again when
    // it comes back (a device that resets, a sound server that restarts),
    // unless the user has chosen another device meanwhile.
    CString m_strAwayDeviceId;
    CString m_strAwayPinId;

    virtual BOOL DestroyWindow();

    // The elapsed time in its compact form: weeks, days, hours, minutes as far
    // as they reach, then seconds, always, e.g. "1H1Min1Sec", "0Sec".
    static void FormatElapsed(int nSeconds, CString& strText);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL OnInitDialog();

    void FillSettingsPanel();
    void ResetElapsed();

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnStartRecording();
    afx_msg void OnStopRecording();
    afx_msg void OnHelpButton();
    afx_msg void OnOutputTypeChanged();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnCloseButton();
    afx_msg void OnMinimizeButton();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRecordingEnded();
    afx_msg void OnDeviceListsChanged();
    afx_msg void OnDeviceChosen();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
