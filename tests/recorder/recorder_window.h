// What the tests of the main window share: the fixture with its fake capture
// control, the timer's ticks, and the window's rendered pixels.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include "afxwin.h"
#include "dialog_items.h"
#include "fake_capture.h"
#include "run_dialog.h"

class RecorderWindow : public ::testing::Test {
protected:
    FakeCapture fake;
};

// Sends the window count ticks of its 10 ms timer.
void Tick(CWnd& dlg, int count);

// The rendered window and the rectangle of one of its controls in it.
QImage Grab(CWnd& dlg);
QRect ItemRect(CWnd& dlg, int id);

// A visible top-level window other than except, or NULL.
HWND OtherTopLevel(HWND except);
