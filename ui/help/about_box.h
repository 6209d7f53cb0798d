// The About box, opened from the main window's system menu.
#pragma once

#include "afxwin.h"
#include "resource.h"

class CAboutBox : public CDialog {
public:
    CAboutBox();
    virtual ~CAboutBox();

    enum { IDD = IDD_ABOUT };

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    DECLARE_MESSAGE_MAP()
};
