// One dialog with every kind of control, shown on a real X server, rendered
// to quorvel_all_controls.png in the temporary folder and checked at a few places.
#include "dialog_template.h"
#include "afxwin.h"
#include "user_internal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Positions and sizes count in dialog units, inside the 230 by 145 of the template below. Order
// matters: WS_GROUP on 101 opens the radio group and WS_GROUP on 200 ends it, so the radio buttons
// must stay between the two.
const DLGITEM_DATA kItems[] = {
    {WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 120, 50, 14, IDOK, "BUTTON", "OK"},
    {WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_FLAT, 0, 70, 120, 50, 14, IDCANCEL, "BUTTON", "Cancel"},
    {WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 130, 120, 50, 14, 300, "BUTTON", "drawn"},
    {WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0, 15, 18, 60, 10, 101, "BUTTON", "Wave"},
    {WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 15, 30, 60, 10, 102, "BUTTON", "WMA"},
    {WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 15, 42, 60, 10, 103, "BUTTON", "MP3"},
    {WS_VISIBLE | BS_GROUPBOX, 0, 8, 6, 80, 52, 104, "BUTTON", "Output Type"},
    {WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 100, 10, 80, 10, 200, "STATIC", "Left text"},
    {WS_VISIBLE | SS_CENTER, 0, 100, 24, 80, 10, 201, "STATIC", "Centred"},
    {WS_VISIBLE | SS_RIGHT | SS_SUNKEN, 0, 100, 38, 80, 10, 202, "STATIC", "Sunken right"},
    {WS_VISIBLE | SS_ICON, 0, 190, 10, 20, 20, 203, "STATIC", MAKEINTRESOURCE(32512)},
    {WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 10, 70, 90, 80, 400, "COMBOBOX", ""},
};

const DLGTEMPLATE_DATA kTemplate = ModalTemplate("All controls", 230, 145, kItems);

const COLORREF kDrawn = RGB(255, 128, 0);
const COLORREF kTint = RGB(180, 220, 255);

INT_PTR CALLBACK allControlsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The tint brush is used for painting after the procedure has returned it, so both brushes are
    // static: created on the first message and kept for later ones.
    static HBRUSH tint = CreateSolidBrush(kTint);
    static HBRUSH drawn = CreateSolidBrush(kDrawn);
    switch (msg) {
    case WM_INITDIALOG: {
        HWND cb = GetDlgItem(dlg, 400);
        for (const char* s : {"8000", "11025", "22050", "44100"})
            SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)s);
        // The index counts from zero and the list has no CBS_SORT, so 3 picks the fourth string
        // added, "44100".
        SendMessage(cb, CB_SETCURSEL, 3, 0);
        // Checks 102 and clears 101 and 103.
        CheckRadioButton(dlg, 101, 103, 102);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        // For this message lParam is the control and wParam its DC. The range takes in the three
        // radio buttons and the group box 104; the static controls from 200 up get FALSE and keep
        // the default colours.
        if (GetDlgCtrlID((HWND)lParam) >= 101 && GetDlgCtrlID((HWND)lParam) <= 104) {
            SetBkMode((HDC)wParam, TRANSPARENT);
            SetTextColor((HDC)wParam, RGB(0, 0, 200));
            return (INT_PTR)tint;
        }
        return FALSE;
    case WM_DRAWITEM: {
        auto* dis = (LPDRAWITEMSTRUCT)lParam;
        // The fill comes first, as the text is drawn transparently over it.
        FillRect(dis->hDC, &dis->rcItem, drawn);
        SetBkMode(dis->hDC, TRANSPARENT);
        DrawText(dis->hDC, "drawn", -1, &dis->rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

TEST(UserX11, AllControlsRenderOnTheXServer)
{
    QImage shot;
    QRect drawnRect, radioRect, comboRect;
    // Set before the dialog opens, because the modal call below returns only after EndDialog; the
    // callback runs inside that call, so the locals it captures are still alive.
    QTimer::singleShot(400, [&] {
        for (platform::user::Window* w : platform::user::allWindows()) {
            if (!w->isDialog)
                continue;
            QWidget* widget = w->widget;
            shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The rectangles are copied while the controls still exist, since the checks run after
            // the dialog has ended.
            drawnRect = platform::widgetOf(GetDlgItem(w->hwnd, 300))->geometry();
            radioRect = platform::widgetOf(GetDlgItem(w->hwnd, 102))->geometry();
            comboRect = platform::widgetOf(GetDlgItem(w->hwnd, 400))->geometry();
            EXPECT_TRUE(widget->isVisible());
            EXPECT_EQ(widget->windowTitle(), QString("All controls"));
            EndDialog(w->hwnd, IDOK);
        }
    });
    INT_PTR r = DialogBoxIndirectParam(NULL, &kTemplate, NULL, allControlsProc, 0);
    // IDOK is the value the timer callback passed to EndDialog.
    EXPECT_EQ(r, IDOK);
    ASSERT_FALSE(shot.isNull());
    shot.save(QDir::tempPath() + "/quorvel_all_controls.png");
    // The owner-drawn button shows its parent's paint.
    QPoint c = drawnRect.topLeft() + QPoint(3, 3);
    // The mask drops the alpha byte, leaving only red, green and blue to compare.
    EXPECT_EQ(shot.pixel(c) & 0xFFFFFF, qRgb(255, 128, 0) & 0xFFFFFF);
    // The radio button is filled with the brush its parent answered.
    QPoint rr(radioRect.right() - 2, radioRect.bottom() - 1);
    EXPECT_EQ(shot.pixel(rr) & 0xFFFFFF, qRgb(180, 220, 255) & 0xFFFFFF);
    // The combo box shows something other than the dialog's face.
    QRgb face = shot.pixel(2, shot.height() - 2);
    int differing = 0;
    // Scans the middle row, leaving out the columns at both edges so that the frame's sides alone
    // can't satisfy the check.
    for (int x = comboRect.left() + 2; x < comboRect.right() - 2; ++x)
        if (shot.pixel(x, comboRect.center().y()) != face)
            ++differing;
    EXPECT_GT(differing, 5);
}

}  // namespace
