// Dialogs: dialog styles, dialog messages and codes, the dialog window's
// extra data, message boxes, and the functions that create and run dialogs.
#pragma once

#include "wintypes.h"
#include "winuser_messages.h"

// ---- dialog styles ----
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// Two bits, 0x40 | 0x08 = 0x48, so a test has to compare (style & DS_SHELLFONT) with DS_SHELLFONT;
// a plain nonzero test would also accept DS_SETFONT alone.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// ---- dialog messages and codes ----
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Comes back in the high word of the answer to DM_GETDEFID, with the default button's id in the
// low word. An answer of 0 means that the dialog has no default button.
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
// buttonProc adds the kind to this bit: a default push button answers 0x2000 | 0x0010 = 0x2010. A
// group box answers DLGC_STATIC without it, so a test of this bit passes over group boxes.
#define DLGC_BUTTON 0x2000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9

// Window-extra offsets of a dialog window.
#define DWLP_MSGRESULT 0
// Each offset follows from the size of the slot before it: 0, 8 and 16 where LRESULT and DLGPROC
// take 8 bytes, 0, 4 and 8 where they take 4.
#define DWLP_DLGPROC ((int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(DLGPROC))
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER

// The class name of dialog windows.
#define WC_DIALOG "#32770"

// ---- message boxes ----
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
// The button sets and icons are numbers inside a field, not single bits (MB_YESNOCANCEL is 3,
// MB_ICONEXCLAMATION 0x30), so mask first and then compare. MB_YESNO | MB_ICONQUESTION |
// MB_DEFBUTTON2 is 0x124, which the three masks split into 0x4, 0x20 and 0x100.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

// ---- functions: dialogs ----
HWND CreateDialogIndirectParamA(HINSTANCE instance, const struct tagDLGTEMPLATE_DATA* tpl, HWND owner, DLGPROC proc,
                                LPARAM param);
#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define CreateDialogParam CreateDialogParamA
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const struct tagDLGTEMPLATE_DATA* tpl, HWND owner, DLGPROC proc,
                                LPARAM param);
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define DialogBoxParam DialogBoxParamA
// Ends a modal dialog; result becomes the return value of the DialogBox call that runs it.
BOOL EndDialog(HWND dlg, INT_PTR result);
// TRUE means that the message has been handled, and the message loop must not translate or
// dispatch it again.
BOOL IsDialogMessageA(HWND dlg, LPMSG msg);
#define IsDialogMessage IsDialogMessageA
UINT IsDlgButtonChecked(HWND dlg, int id);
BOOL CheckRadioButton(HWND dlg, int first, int last, int check);

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define MessageBox MessageBoxA
