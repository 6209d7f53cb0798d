// The name lists that the capture control hands out: its capture devices, the
// input pins of its current device, and its WMA encoding profiles. Each wrapper
// holds the one reference that the control returned with the list and
// releases it in ReleaseDispatch, or at the latest when it is destroyed.
#pragma once

#include "afxwin.h"
#include "afxdisp.h"
#include "capture_ids.h"

// GetCount is the same call on all three lists: property 1, a 16-bit count.
short GetCaptureListCount(COleDispatchDriver& list);
// Item differs only in its dispatch id: the name at nIndex.
CString GetCaptureListItem(COleDispatchDriver& list, DISPID dispidItem, short nIndex);

// The three lists are this one class, each with the dispatch id of its Item.
template <DISPID dispidItem>
class CCaptureList : public COleDispatchDriver {
public:
    CCaptureList() {}
    CCaptureList(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch, TRUE) {}

    short GetCount() { return GetCaptureListCount(*this); }
    CString Item(short nIndex) { return GetCaptureListItem(*this, dispidItem, nIndex); }
};

class CCaptureDevices : public CCaptureList<DISPID_LIST_ITEM> {
public:
    using CCaptureList::CCaptureList;
};

class CCapturePins : public CCaptureList<DISPID_LIST_ITEM> {
public:
    using CCaptureList::CCaptureList;
};

class CWmaProfiles : public CCaptureList<DISPID_PROFILE_LIST_ITEM> {
public:
    using CCaptureList::CCaptureList;
};
