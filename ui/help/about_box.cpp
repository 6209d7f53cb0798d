/*
 * Shows its dialog template with only CDialog's own behaviour.
 */
#include "about_box.h"

// With a NULL parent, MFC picks the owner window.
CAboutBox::CAboutBox() : CDialog(CAboutBox::IDD, NULL) {}

CAboutBox::~CAboutBox() {}

void CAboutBox::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BEGIN_MESSAGE_MAP(CAboutBox, CDialog)
END_MESSAGE_MAP()
