// Runs a recorder window modally for a window test.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

#include "afxwin.h"

// Runs the dialog modally as the application's main window; body runs inside
// the modal loop once the window is up, and the dialog is ended afterwards
// unless body ended it. Returns what DoModal gave.
inline INT_PTR RunDialog(CDialog& dlg, const std::function<void()>& body)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        body();
        // Ends the dialog unless body did; a message posted to a window that
        // is gone by then is dropped.
        dlg.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    AfxGetApp()->m_pMainWnd = &dlg;
    INT_PTR result = dlg.DoModal();
    AfxGetApp()->m_pMainWnd = NULL;
    EXPECT_TRUE(ran) << "the main window did not come up (DoModal gave " << result << ")";
    return result;
}
