#include "recorder_dlg.h"

#include <cstdlib>

#include "capture_ids.h"

#include "about_box.h"
#include "help_info_dlg.h"
#include "text_colors.h"

// The elapsed-time timer: id 1 on the dialog, a tick every 10 ms, 100 ticks a
// second.
#define ELAPSED_TIMER_ID 1
#define ELAPSED_TIMER_PERIOD 10
#define TICKS_PER_SECOND 100

// Background of the group boxes and radio buttons.
#define TINT_COLOR RGB(222, 223, 222)

// The file each output type records to, by OutputType.
static const char* const s_outputPaths[] = {
    "c:\\test1.wav",
    "c:\\test1.wma",
    "c:\\test1.mp3",
};

// The skins of the window's buttons: the three text buttons, minimize, close.
static const SkinBitmapSet s_skinTextButton = {.m_nCornerX = 10,
                                               .m_nCornerY = 9,
                                               .m_nBmpNormal = IDB_BTN_NORMAL,
                                               .m_nBmpFocus = IDB_BTN_FOCUS,
                                               .m_nBmpHover = 0,
                                               .m_nBmpPressed = IDB_BTN_PRESSED,
                                               .m_bStretch = 1};
static const SkinBitmapSet s_skinMinimize = {.m_nCornerX = 10,
                                             .m_nCornerY = 9,
                                             .m_nBmpNormal = IDB_MIN_NORMAL,
                                             .m_nBmpFocus = IDB_MIN_FOCUS,
                                             .m_nBmpHover = 0,
                                             .m_nBmpPressed = IDB_MIN_FOCUS,
                                             .m_bStretch = 1};
static const SkinBitmapSet s_skinClose = {.m_nCornerX = 10,
                                          .m_nCornerY = 9,
                                          .m_nBmpNormal = IDB_CLOSE_NORMAL,
                                          .m_nBmpFocus = IDB_CLOSE_FOCUS,
                                          .m_nBmpHover = 0,
                                          .m_nBmpPressed = IDB_CLOSE_FOCUS,
                                          .m_bStretch = 1};

// The fixed lists of the settings panel and the item each selects at start.
static const char* const s_channelItems[] = {"Mono", "Stereo"};
static const char* const s_bitsItems[] = {"8 bit", "16 bit"};
static const char* const s_bitrateItems[] = {
    "8 bps",  "16 bps",  "24 bps",  "32 bps",  "40 bps",  "48 bps",  "56 bps",  "64 bps",  "80 bps",
    "96 bps", "112 bps", "128 bps", "144 bps", "160 bps", "192 bps", "224 bps", "256 bps", "320 bps",
};
static const char* const s_sampleRateItems[] = {"8000", "11025", "22050", "44100"};
#define DEFAULT_CHANNEL 1     // "Stereo"
#define DEFAULT_BITS 1        // "16 bit"
#define DEFAULT_BITRATE 15    // "224 bps"
#define DEFAULT_SAMPLERATE 3  // "44100"

CRecorderDlg::CRecorderDlg(CWnd* pParent) : CDialog(CRecorderDlg::IDD, pParent)
{
    m_nTicks = 0;
    m_nTimerId = 0;
    m_bTimerIdle = true;
    m_nOutputType = OUTPUT_WAV;
    m_strOutputFile = "";
    m_strElapsed = "";
    m_hIcon = AfxGetApp()->LoadIcon(IDI_APP);

    static_cast<SkinBitmapSet&>(m_btnStart) = s_skinTextButton;
    static_cast<SkinBitmapSet&>(m_btnStop) = s_skinTextButton;
    static_cast<SkinBitmapSet&>(m_btnHelp) = s_skinTextButton;
    static_cast<SkinBitmapSet&>(m_btnMinimize) = s_skinMinimize;
    static_cast<SkinBitmapSet&>(m_btnClose) = s_skinClose;
}

CRecorderDlg::~CRecorderDlg() {}

void CRecorderDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RATE_LABEL, m_lblRate);
    DDX_Control(pDX, IDC_PROFILE_LABEL, m_lblProfile);
    DDX_Control(pDX, IDC_OUTPUT_TYPE, m_grpOutputType);
    DDX_Control(pDX, IDC_KHZ_LABEL, m_lblKhz);
    DDX_Control(pDX, IDC_PIN_LABEL, m_lblPin);
    DDX_Control(pDX, IDC_CHANNEL_LABEL, m_lblChannel);
    DDX_Control(pDX, IDC_BITS_LABEL, m_lblBits);
    DDX_Control(pDX, IDC_DEVICE_LABEL, m_lblDevice);
    DDX_Control(pDX, IDC_BITRATE_LABEL, m_lblBitrate);
    DDX_Control(pDX, IDC_APPEARANCE, m_grpAppearance);
    DDX_Control(pDX, IDC_MINIMIZE, m_btnMinimize);
    DDX_Control(pDX, IDC_CLOSE, m_btnClose);
    DDX_Control(pDX, IDC_HELPBTN, m_btnHelp);
    DDX_Control(pDX, IDC_STOP, m_btnStop);
    DDX_Control(pDX, IDC_START, m_btnStart);
    DDX_Control(pDX, IDC_BITRATE, m_cbBitrate);
    DDX_Control(pDX, IDC_PROFILE, m_cbProfile);
    DDX_Control(pDX, IDC_BITS, m_cbBits);
    DDX_Control(pDX, IDC_SAMPLERATE, m_cbSampleRate);
    DDX_Control(pDX, IDC_CHANNEL, m_cbChannel);
    DDX_Control(pDX, IDC_PIN, m_cbPin);
    DDX_Control(pDX, IDC_DEVICE, m_cbDevice);
    DDX_Control(pDX, IDC_CAPTURE, m_capture);
    DDX_Radio(pDX, IDC_WAVE, m_nOutputType);
    DDX_Text(pDX, IDC_ELAPSED, m_strElapsed);
}

BEGIN_MESSAGE_MAP(CRecorderDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_START, OnStartRecording)
ON_BN_CLICKED(IDC_STOP, OnStopRecording)
ON_BN_CLICKED(IDC_HELPBTN, OnHelpButton)
ON_BN_CLICKED(IDC_WMA, OnOutputTypeChanged)
ON_BN_CLICKED(IDC_WAVE, OnOutputTypeChanged)
ON_BN_CLICKED(IDC_MP3, OnOutputTypeChanged)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
ON_BN_CLICKED(IDC_MINIMIZE, OnMinimizeButton)
ON_WM_LBUTTONDOWN()
ON_CBN_SELCHANGE(IDC_DEVICE, OnDeviceChosen)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CRecorderDlg, CDialog)
ON_EVENT(CRecorderDlg, IDC_CAPTURE, DISPID_EVENT_RECORDING_ENDED, OnRecordingEnded, VTS_NONE)
ON_EVENT(CRecorderDlg, IDC_CAPTURE, DISPID_EVENT_LISTS_CHANGED, OnDeviceListsChanged, VTS_NONE)
END_EVENTSINK_MAP()

BOOL CRecorderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The About item goes at the end of the system menu, after a separator.
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != NULL) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUT);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUT, strAboutMenu);
        }
    }

    // The background picture draws the title strip, so the caption bar goes;
    // the frame, the system menu and minimizing stay.
    ModifyStyle(WS_CAPTION, WS_MINIMIZEBOX, SWP_FRAMECHANGED);

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_bmpBackground.Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_BACKGROUND)));

    // The radio buttons are bound here; the labels and group boxes were bound
    // by the first data exchange already and stay as they are.
    m_lblRate.SubclassDlgItem(IDC_RATE_LABEL, this);
    m_lblProfile.SubclassDlgItem(IDC_PROFILE_LABEL, this);
    m_grpOutputType.SubclassDlgItem(IDC_OUTPUT_TYPE, this);
    m_grpOutputType.SetBackColor(TINT_COLOR);
    m_lblKhz.SubclassDlgItem(IDC_KHZ_LABEL, this);
    m_lblPin.SubclassDlgItem(IDC_PIN_LABEL, this);
    m_lblChannel.SubclassDlgItem(IDC_CHANNEL_LABEL, this);
    m_lblBits.SubclassDlgItem(IDC_BITS_LABEL, this);
    m_lblDevice.SubclassDlgItem(IDC_DEVICE_LABEL, this);
    m_lblBitrate.SubclassDlgItem(IDC_BITRATE_LABEL, this);
    m_grpAppearance.SubclassDlgItem(IDC_APPEARANCE, this);
    m_grpAppearance.SetBackColor(TINT_COLOR);
    m_rbWave.SubclassDlgItem(IDC_WAVE, this);
    m_rbWave.SetBackColor(TINT_COLOR);
    m_rbWma.SubclassDlgItem(IDC_WMA, this);
    m_rbWma.SetBackColor(TINT_COLOR);
    m_rbMp3.SubclassDlgItem(IDC_MP3, this);
    m_rbMp3.SetBackColor(TINT_COLOR);

    // The minimize and close buttons show pictures and no caption; screen
    // readers read them by these names.
    ::SetWindowAccessibleName(m_btnMinimize.m_hWnd, "Minimize");
    ::SetWindowAccessibleName(m_btnClose.m_hWnd, "Close");

    FillSettingsPanel();
    return TRUE;
}

// Fills the seven lists. The device, pin and profile boxes hold the
// control's names in the control's order, so a selection is the control's
// index; nothing is written to the control meanwhile. The device and pin
// boxes are filled again when the control's lists change
// (OnDeviceListsChanged).
//
// When the device lists cannot be read (no sound server), the failure is
// shown once and the device and pin boxes stay empty, but the window opens
// as usual with the other lists filled; they fill once a server is up, and a
// Start meanwhile records from the default device.
void CRecorderDlg::FillSettingsPanel()
{
    try {
        ReadCaptureList(m_capture, &CAudioCapture::GetDeviceList,
                        [this](const CString& strName) { m_cbDevice.AddString(strName); });
        if (m_cbDevice.GetCount() > 0)
            m_cbDevice.SetCurSel(0);

        ReadCaptureList(m_capture, &CAudioCapture::GetPinList,
                        [this](const CString& strName) { m_cbPin.AddString(strName); });
        if (m_cbPin.GetCount() > 0)
            m_cbPin.SetCurSel(0);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }

    for (const char* item : s_channelItems)
        m_cbChannel.AddString(item);
    m_cbChannel.SetCurSel(DEFAULT_CHANNEL);

    for (const char* item : s_bitsItems)
        m_cbBits.AddString(item);
    m_cbBits.SetCurSel(DEFAULT_BITS);

    for (const char* item : s_bitrateItems)
        m_cbBitrate.AddString(item);
    m_cbBitrate.SetCurSel(DEFAULT_BITRATE);

    for (const char* item : s_sampleRateItems)
        m_cbSampleRate.AddString(item);
    m_cbSampleRate.SetCurSel(DEFAULT_SAMPLERATE);

    ReadCaptureList(m_capture, &CAudioCapture::GetWmaProfileList,
                    [this](const CString& strName) { m_cbProfile.AddString(strName); });
    if (m_cbProfile.GetCount() > 0)
        m_cbProfile.SetCurSel(0);
}

void CRecorderDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUT) {
        CAboutBox dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CRecorderDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);

        // The icon, centred in the client area.
        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        int x = (rect.Width() - cxIcon + 1) / 2;
        int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        // The background picture, stretched over the whole client area.
        CPaintDC dc(this);
        CDC dcMem;
        dcMem.CreateCompatibleDC(&dc);
        CRect rect;
        GetClientRect(&rect);
        BITMAP bm;
        m_bmpBackground.GetObject(sizeof(bm), &bm);
        CBitmap* pOldBitmap = dcMem.SelectObject(&m_bmpBackground);
        dc.StretchBlt(0, 0, rect.Width(), rect.Height(), &dcMem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        dcMem.SelectObject(pOldBitmap);
    }
}

HCURSOR CRecorderDlg::OnQueryDragIcon()
{
    return (HCURSOR)m_hIcon;
}

void CRecorderDlg::OnHelpButton()
{
    // Without a parent the Help dialog is owned by the main window, which
    // stays disabled while it runs.
    CHelpInfoDlg dlg(NULL);
    dlg.DoModal();
}

void CRecorderDlg::OnMinimizeButton()
{
    ShowWindow(SW_SHOWMINIMIZED);
}

void CRecorderDlg::OnCloseButton()
{
    OnOK();
}

// The window has no caption: a press on its own background drags it, as a
// press on a caption would.
void CRecorderDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(nFlags, point);
}

BOOL CRecorderDlg::DestroyWindow()
{
    KillTimer(ELAPSED_TIMER_ID);
    return CDialog::DestroyWindow();
}

// The recording begins before the window shows it: a Start that the control
// refuses leaves the buttons and the output path as they were before, and
// the count at zero with the timer stopped (ResetElapsed has run by then, so
// the timer is always idle when the start goes through).
void CRecorderDlg::OnStartRecording()
{
    UpdateData(TRUE);
    m_capture.SetDeviceIndex((short)m_cbDevice.GetCurSel());
    m_capture.SetPinIndex((short)m_cbPin.GetCurSel());
    // Recording from the device shown takes it as the choice: a device that
    // went away before is no longer chosen again when it comes back.
    OnDeviceChosen();
    ResetElapsed();

    // The settings of the chosen type, then its file and its format. Any
    // other type writes no format setting and records to an empty name.
    switch (m_nOutputType) {
    case OUTPUT_WAV: {
        m_capture.SetChannels((short)(m_cbChannel.GetCurSel() + 1));
        m_capture.SetBitsPerSample((short)(m_cbBits.GetCurSel() + 1));
        CString strRate;
        m_cbSampleRate.GetLBText(m_cbSampleRate.GetCurSel(), strRate);
        m_capture.SetSampleRate(atoi(strRate));
        break;
    }
    case OUTPUT_WMA:
        m_capture.SetWmaProfile((short)m_cbProfile.GetCurSel());
        break;
    case OUTPUT_MP3:
        m_capture.SetMp3Bitrate((short)m_cbBitrate.GetCurSel());
        break;
    default:
        break;
    }
    CString strPath;
    if (m_nOutputType >= OUTPUT_WAV && m_nOutputType <= OUTPUT_MP3) {
        strPath = s_outputPaths[m_nOutputType];
        m_capture.SetOutputFormat(m_nOutputType);
    }
    m_capture.SetFileName(strPath);

    m_capture.StartCapture();

    // A type outside the three keeps the path shown.
    if (!strPath.IsEmpty())
        SetDlgItemText(IDC_OUTFILE, strPath);
    m_nTicks = 0;
    if (m_bTimerIdle) {
        m_nTimerId = (UINT)SetTimer(ELAPSED_TIMER_ID, ELAPSED_TIMER_PERIOD, NULL);
        m_bTimerIdle = false;
    }
    m_btnStart.EnableWindow(FALSE);
    m_btnStop.EnableWindow(TRUE);
    // A disabled button loses the focus to nothing; Stop takes it, so that
    // the key that started the recording stops it.
    if (::GetFocus() == NULL && ::GetActiveWindow() == m_hWnd)
        GotoDlgCtrl(&m_btnStop);
}

void CRecorderDlg::OnStopRecording()
{
    ResetElapsed();
    m_btnStart.EnableWindow(TRUE);
    m_btnStop.EnableWindow(FALSE);
    // Start takes the focus that the disabled Stop gave up.
    if (::GetFocus() == NULL && ::GetActiveWindow() == m_hWnd)
        GotoDlgCtrl(&m_btnStart);
    m_capture.StopCapture();
}

// The control ended the recording by itself (the device or the sound server
// went away, the disk is full): the window goes back to idle at once, as with
// Stop, and the stop call raises the cause, which the framework shows in its
// message box.
void CRecorderDlg::OnRecordingEnded()
{
    OnStopRecording();
}

// A new output type ends whatever is recording; the new type is read from
// the radio group by the next Start.
void CRecorderDlg::OnOutputTypeChanged()
{
    OnStopRecording();
    m_strOutputFile = "";
    SetDlgItemText(IDC_OUTFILE, m_strOutputFile);
    m_btnStart.EnableWindow(TRUE);
    m_btnStop.EnableWindow(FALSE);
    ResetElapsed();
    m_capture.StopCapture();
}

// Every tick counts, whatever its spacing: the display shows ticks / 100.
void CRecorderDlg::OnTimer(UINT_PTR nIDEvent)
{
    m_nTicks++;
    CString strElapsed;
    FormatElapsed(m_nTicks / TICKS_PER_SECOND, strElapsed);
    SetDlgItemText(IDC_ELAPSED, strElapsed);
    CDialog::OnTimer(nIDEvent);
}

void CRecorderDlg::ResetElapsed()
{
    KillTimer(ELAPSED_TIMER_ID);
    m_nTicks = 0;
    CString strElapsed;
    FormatElapsed(0, strElapsed);
    SetDlgItemText(IDC_ELAPSED, strElapsed);
    m_bTimerIdle = true;
}

void CRecorderDlg::FormatElapsed(int nSeconds, CString& strText)
{
    static const struct {
        int nSeconds;
        const char* pszFormat;
    } units[] = {
        {604800, "%dWeek"},
        {86400, "%dDay"},
        {3600, "%dH"},
        {60, "%dMin"},
    };

    strText.Empty();
    CString strPart;
    int n = nSeconds;
    for (const auto& unit : units) {
        if (n >= unit.nSeconds) {
            strPart.Format(unit.pszFormat, n / unit.nSeconds);
            strText += strPart;
            n = n % unit.nSeconds;
        }
    }
    strPart.Format("%dSec", n);
    strText += strPart;
}

// Group boxes and radio buttons answer first with their own brush through
// reflection; then a static text that asks gets its colour by what it begins
// with. The CSkinLabel captions paint themselves and never ask.
HBRUSH CRecorderDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC) {
        CString strText;
        pWnd->GetWindowText(strText);
        pDC->SetTextColor(SkinTextColor(strText));
    }
    return hbr;
}
