// Resource identifiers of the recorder: dialogs, strings, pictures, icon and
// the controls of the main window, the About box and the Help box.
#pragma once

// Dialogs
#define IDD_ABOUT 100
#define IDD_MAIN 102
#define IDD_HELPINFO 132

// Strings
#define IDS_ABOUT 101

// Icon
#define IDI_APP 128

// Skin pictures
#define IDB_BTN_NORMAL 129
#define IDB_BTN_FOCUS 130
#define IDB_BTN_PRESSED 131
#define IDB_SKIN_NORMAL 135
#define IDB_SKIN_PRESSED 151
#define IDB_SKIN_FOCUS 152
#define IDB_SKIN_HOVER 153
#define IDB_BACKGROUND 154
#define IDB_MIN_NORMAL 155
#define IDB_CLOSE_NORMAL 156
#define IDB_CLOSE_FOCUS 157
#define IDB_MIN_FOCUS 158

// System menu command that opens the About box
#define IDM_ABOUT 0x0010

// Controls
#define IDC_DEVICE 1000
#define IDC_PIN 1001
#define IDC_WAVE 1003
#define IDC_CHANNEL 1004
#define IDC_BITS 1005
#define IDC_SAMPLERATE 1006
#define IDC_WMA 1007
#define IDC_PROFILE 1008
#define IDC_MP3 1009
#define IDC_BITRATE 1010
#define IDC_START 1011
#define IDC_STOP 1012
#define IDC_CAPTURE 1015
#define IDC_HELPBTN 1024
#define IDC_HOMEPAGE 1025
#define IDC_SUPPORT 1026
#define IDC_HELPFILE 1027
#define IDC_OUTFILE 1038
#define IDC_ELAPSED 1039
#define IDC_MINIMIZE 1042
#define IDC_CLOSE 1043
#define IDC_DEVICE_LABEL 1044
#define IDC_PIN_LABEL 1045
#define IDC_APPEARANCE 1046
#define IDC_OUTPUT_TYPE 1047
#define IDC_CHANNEL_LABEL 1048
#define IDC_BITS_LABEL 1049
#define IDC_RATE_LABEL 1050
#define IDC_KHZ_LABEL 1051
#define IDC_PROFILE_LABEL 1052
#define IDC_BITRATE_LABEL 1053

#define IDC_STATIC (-1)

// Endpoints of the Help dialog: the home page's address, shown by the
// home-page link and opened as it is, and the support mail address, shown by
// the support link and opened behind "mailto:".
#define HOMEPAGE_URL "https://quorvel.example.org/recorder/"
#define SUPPORT_ADDRESS "support@quorvel.example.org"
