// What the tests of the main window share: the fixture with its fake capture
// control, the timer's ticks, and the window's rendered pixels.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <functional>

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

// Runs the event loop until condition holds, five seconds at most; whether it
// held.
bool WaitUntil(const std::function<bool()>& condition);
// Runs the event loop for ms milliseconds, for a check that something does not
// happen (no tick, no call), where there is nothing to wait for.
void WatchFor(int ms);

// A visible top-level window other than except, or NULL.
HWND OtherTopLevel(HWND except);
