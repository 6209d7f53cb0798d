// The application object: it runs the main window modally and ends the
// process when the window closes.
#pragma once

#include "afxwin.h"

class CRecorderApp : public CWinApp {
public:
    CRecorderApp();
    virtual ~CRecorderApp();

    virtual BOOL InitInstance();

    DECLARE_MESSAGE_MAP()
};

extern CRecorderApp theApp;
