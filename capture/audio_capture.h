// The main window's handle on the hosted audio-capture control. Every call
// goes by a fixed dispatch id through the control's site in the dialog's
// control container; a failing call raises the framework's automation
// exception.
#pragma once

#include "afxwin.h"
#include "afxdisp.h"
#include "capture_lists.h"

class CAudioCapture : public CWnd {
protected:
    DECLARE_DYNCREATE(CAudioCapture)

public:
    static const CLSID clsid;  // CLSID_AudioCapture

    CLSID const& GetClsid() { return clsid; }

    virtual ~CAudioCapture();

    // Makes the control in a window of the caller's choosing. The class name
    // and the creation context are not used.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL);

    CCaptureDevices GetDeviceList();
    void SetDeviceIndex(short nNewValue);
    CCapturePins GetPinList();
    void SetPinIndex(short nNewValue);
    void SetFileName(LPCTSTR lpszNewValue);
    CWmaProfiles GetWmaProfileList();
    void SetWmaProfile(short nNewValue);
    void SetOutputFormat(long nNewValue);
    void SetChannels(short nNewValue);
    void SetSampleRate(long nNewValue);
    void SetBitsPerSample(short nNewValue);
    void SetMp3Bitrate(short nNewValue);
    void StopCapture();
    BOOL StartCapture();
    // The identity of the device (the pin) at an index of the list last
    // read, by which a device is found again in a later list.
    CString GetDeviceId(short nIndex);
    CString GetPinId(short nIndex);
};

// Reads one of the control's name lists and hands each name, in list order,
// to use(name). The count comes from one list object; every name is read from
// a list object of its own. Each list is released before the next read, so no
// reference outlives the one call made on it. A count of 0 or below reads no
// names.
template <class TList, class TUse>
void ReadCaptureList(CAudioCapture& capture, TList (CAudioCapture::*pfnGetList)(), TUse use)
{
    TList countList = (capture.*pfnGetList)();
    int nCount = countList.GetCount();
    countList.ReleaseDispatch();
    for (int i = 0; i < nCount; i++) {
        TList list = (capture.*pfnGetList)();
        CString strName = list.Item((short)i);
        list.ReleaseDispatch();
        use(strName);
    }
}
