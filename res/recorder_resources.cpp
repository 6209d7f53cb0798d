// The recorder's resources that are data rather than pictures: the dialog
// templates of the main window, the About box and the Help dialog, the
// system-menu string and the version information. They are registered with
// the platform when the program starts, before any window is created.
//
// Positions and sizes of the dialogs and their controls are in dialog units.
#include "resource.h"

#include "dlgtemplate.h"
#include "wingdi.h"
#include "winres.h"
#include "winuser.h"
#include "capture_ids.h"

namespace {

// Language ids of the templates: the main window and the About box are
// English (United States); the Help dialog is stored under Chinese (PRC),
// its only language.
constexpr WORD kLangEnglishUS = 0x0409;
constexpr WORD kLangChinesePRC = 0x0804;  // 2052

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kComboStyle = kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kLabelStyle = kChild | SS_LEFT | WS_GROUP;
constexpr DWORD kSunkenStyle = kChild | SS_LEFT | SS_SUNKEN | WS_GROUP;
constexpr DWORD kPushStyle = kChild | BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP;

// The hosted capture control, named by its class id.
constexpr const char kCaptureClsid[] = AUDIOCAPTURE_CLSID_TEXT;

// ---- IDD_MAIN: the main window ----
//
// Template order is also the tab and z order. The radio group runs from
// IDC_WAVE (the only radio button with WS_GROUP) to IDC_DEVICE_LABEL; the
// group box inside it is no radio button and takes no index. IDC_WAVE is the
// group's tab stop, so that Tab reaches the output type: the dialog manager
// enters the group on its checked button, and the arrow keys choose within.
const DLGITEM_DATA kMainItems[] = {
    // style, exStyle, x, y, cx, cy, id, class, text
    {kComboStyle, 0, 61, 13, 90, 124, IDC_DEVICE, "COMBOBOX", ""},
    {kComboStyle, 0, 192, 13, 86, 154, IDC_PIN, "COMBOBOX", ""},
    {kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 19, 63, 32, 11, IDC_WAVE, "BUTTON", "Wave"},
    {kChild | BS_AUTORADIOBUTTON, 0, 19, 84, 36, 12, IDC_WMA, "BUTTON", "WMA"},
    {kChild | BS_AUTORADIOBUTTON, 0, 19, 106, 29, 10, IDC_MP3, "BUTTON", "MP3"},
    {kChild | BS_GROUPBOX, 0, 13, 54, 268, 78, IDC_OUTPUT_TYPE, "BUTTON", "Output Type"},
    {kLabelStyle, 0, 15, 14, 38, 11, IDC_DEVICE_LABEL, "STATIC", "Audio Device"},
    {kLabelStyle, 0, 157, 15, 30, 11, IDC_PIN_LABEL, "STATIC", "Input Pin"},
    {kLabelStyle, 0, 26, 74, 27, 10, IDC_CHANNEL_LABEL, "STATIC", "Channel"},
    {kComboStyle, 0, 55, 72, 36, 102, IDC_CHANNEL, "COMBOBOX", ""},
    {kLabelStyle, 0, 96, 72, 43, 11, IDC_BITS_LABEL, "STATIC", "Bit Per Sample"},
    {kComboStyle, 0, 143, 71, 39, 97, IDC_BITS, "COMBOBOX", ""},
    // 31 units wide, not 30: its text is 54 pixels long in the template's
    // face at 12 pixels, and 30 units are 53 pixels, which cut off the r.
    {kLabelStyle, 0, 188, 71, 31, 15, IDC_RATE_LABEL, "STATIC", "Sample Per"},
    {kComboStyle, 0, 223, 71, 38, 85, IDC_SAMPLERATE, "COMBOBOX", ""},
    {kLabelStyle, 0, 265, 72, 13, 12, IDC_KHZ_LABEL, "STATIC", "Khz"},
    {kLabelStyle, 0, 28, 96, 19, 9, IDC_PROFILE_LABEL, "STATIC", "Profile"},
    {kComboStyle, 0, 54, 95, 224, 191, IDC_PROFILE, "COMBOBOX", ""},
    {kComboStyle, 0, 73, 114, 104, 147, IDC_BITRATE, "COMBOBOX", ""},
    {kLabelStyle, 0, 26, 117, 42, 9, IDC_BITRATE_LABEL, "STATIC", "Audio Bit rate"},
    {kPushStyle, 0, 46, 140, 56, 15, IDC_START, "BUTTON", "Start Recording"},
    {kPushStyle, 0, 120, 140, 56, 15, IDC_STOP, "BUTTON", "Stop"},
    {kSunkenStyle, 0, 16, 38, 36, 11, IDC_STATIC, "STATIC", "Output File:"},
    {kChild | WS_TABSTOP, 0, 224, 112, 36, 15, IDC_CAPTURE, kCaptureClsid, ""},
    {kPushStyle, 0, 193, 140, 54, 15, IDC_HELPBTN, "BUTTON", "Help"},
    {kSunkenStyle, 0, 188, 38, 44, 11, IDC_STATIC, "STATIC", "Recording time:"},
    {kChild | BS_GROUPBOX, 0, 13, 28, 268, 26, IDC_APPEARANCE, "BUTTON", "Appearance information"},
    {kSunkenStyle, 0, 55, 38, 130, 11, IDC_OUTFILE, "STATIC", ""},
    {kSunkenStyle, 0, 235, 38, 42, 11, IDC_ELAPSED, "STATIC", ""},
    {kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 269, 1, 11, 10, IDC_MINIMIZE, "BUTTON", ""},
    {kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 282, 1, 11, 10, IDC_CLOSE, "BUTTON", ""},
};

const DLGTEMPLATE_DATA kMainTemplate = {
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
    .exStyle = WS_EX_APPWINDOW,
    .x = 0,
    .y = 0,
    .cx = 293,
    .cy = 168,
    .caption = "Quorvel Audio Recorder",
    .pointSize = 9,
    .weight = FW_DONTCARE,
    .italic = FALSE,
    .charset = DEFAULT_CHARSET,
    .faceName = "Times New Roman",
    .items = kMainItems,
    .itemCount = int(sizeof(kMainItems) / sizeof(kMainItems[0])),
    .extended = TRUE,
};

// ---- IDD_ABOUT: the About box ----

const DLGITEM_DATA kAboutItems[] = {
    {kChild | SS_ICON, 0, 11, 13, 20, 20, IDC_STATIC, "STATIC", MAKEINTRESOURCE(IDI_APP)},
    {kChild | SS_LEFT | SS_NOPREFIX | WS_GROUP, 0, 40, 22, 136, 8, IDC_STATIC, "STATIC",
     "Quorvel Audio Recorder Version 1.1"},
    {kChild | SS_LEFTNOWORDWRAP | WS_GROUP, 0, 11, 42, 122, 8, IDC_STATIC, "STATIC", "Copyright (C) 2026 Quorvel"},
    {kChild | BS_DEFPUSHBUTTON | BS_FLAT | WS_GROUP | WS_TABSTOP, 0, 145, 46, 50, 14, IDOK, "BUTTON", "OK"},
};

// A standard (not extended) template: shown by the modal loop, so without
// WS_VISIBLE.
const DLGTEMPLATE_DATA kAboutTemplate = {
    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .exStyle = 0,
    .x = 0,
    .y = 0,
    .cx = 202,
    .cy = 67,
    .caption = "About brisklet",
    .pointSize = 10,
    .weight = FW_DONTCARE,
    .italic = FALSE,
    .charset = DEFAULT_CHARSET,
    .faceName = "Times New Roman",
    .items = kAboutItems,
    .itemCount = int(sizeof(kAboutItems) / sizeof(kAboutItems[0])),
    .extended = FALSE,
};

// ---- IDD_HELPINFO: the Help dialog ----
//
// The link controls carry the two addresses as their texts; the support
// link's target is the same address behind "mailto:" (see SUPPORT_ADDRESS).

constexpr DWORD kHelpPushStyle = kChild | WS_TABSTOP | BS_FLAT | BS_PUSHBUTTON;  // 0x50018000
constexpr DWORD kHelpTextStyle = kChild | WS_GROUP | SS_LEFT;                    // 0x50020000

const DLGITEM_DATA kHelpItems[] = {
    {kHelpPushStyle, 0, 10, 77, 28, 10, IDOK, "BUTTON", "Close"},
    {kHelpPushStyle, 0, 46, 77, 30, 10, IDC_HELPFILE, "BUTTON", "Help"},
    {kHelpTextStyle, 0, 9, 22, 44, 10, IDC_STATIC, "STATIC", "Home Page:"},
    {kHelpTextStyle, 0, 18, 35, 101, 9, IDC_HOMEPAGE, "STATIC", HOMEPAGE_URL},
    {kHelpTextStyle, 0, 9, 46, 28, 8, IDC_STATIC, "STATIC", "Support:"},
    {kHelpTextStyle, 0, 18, 57, 77, 9, IDC_SUPPORT, "STATIC", SUPPORT_ADDRESS},
};

const DLGTEMPLATE_DATA kHelpTemplate = {
    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,  // 0x80C800C0
    .exStyle = 0,
    .x = 0,
    .y = 0,
    .cx = 227,
    .cy = 102,
    .caption = "DedazIvidazad",
    .pointSize = 11,
    .weight = FW_DONTCARE,
    .italic = FALSE,
    .charset = DEFAULT_CHARSET,
    .faceName = "Times New Roman",
    .items = kHelpItems,
    .itemCount = int(sizeof(kHelpItems) / sizeof(kHelpItems[0])),
    .extended = TRUE,
};

// ---- version information ----

const VERSIONSTRING_DATA kVersionStrings[] = {
    {"CompanyName", "Quorvel"},
    {"FileDescription", "Quorvel Audio Recorder"},
    {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "brisklet"},
    {"LegalCopyright", "Copyright (C) 2026 Quorvel"},
    {"OriginalFilename", "quorvel-recorder"},
    {"ProductName", "Quorvel Audio Recorder"},
    {"ProductVersion", "1, 0, 0, 1"},
};

// Registers everything above while the program's static objects are built.
struct RecorderResources {
    RecorderResources()
    {
        RegisterDialogTemplate(IDD_MAIN, &kMainTemplate, kLangEnglishUS);
        RegisterDialogTemplate(IDD_ABOUT, &kAboutTemplate, kLangEnglishUS);
        RegisterDialogTemplate(IDD_HELPINFO, &kHelpTemplate, kLangChinesePRC);
        RegisterStringResource(IDS_ABOUT, "&About brisklet...");
        RegisterVersionResource("1, 0, 0, 1", "1, 0, 0, 1", "040904b0", kVersionStrings,
                                int(sizeof(kVersionStrings) / sizeof(kVersionStrings[0])));
    }
};

const RecorderResources registerRecorderResources;

}  // namespace
