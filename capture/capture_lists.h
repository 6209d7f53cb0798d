// The name lists that the capture control hands out: its capture devices, the
// input pins of its current device, and its WMA encoding profiles. Each wrapper
// holds the one reference that the control returned with the list and
// releases it in ReleaseDispatch, or at the latest when it is destroyed.
#pragma once

#include "afxwin.h"
#include "afxdisp.h"

// GetCount is the same call on all three lists: property 1, a 16-bit count.
short GetCaptureListCount(COleDispatchDriver& list);

class CCaptureDevices : public COleDispatchDriver {
public:
    CCaptureDevices() {}
    CCaptureDevices(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch, TRUE) {}

    short GetCount();
    CString Item(short nIndex);
};

class CCapturePins : public COleDispatchDriver {
public:
    CCapturePins() {}
    CCapturePins(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch, TRUE) {}

    short GetCount();
    CString Item(short nIndex);
};

class CWmaProfiles : public COleDispatchDriver {
public:
    CWmaProfiles() {}
    CWmaProfiles(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch, TRUE) {}

    short GetCount();
    CString Item(short nIndex);
};
