#include "capture_lists.h"

#include "capture_ids.h"

short GetCaptureListCount(COleDispatchDriver& list)
{
    short result;
    list.GetProperty(DISPID_LIST_COUNT, VT_I2, (void*)&result);
    return result;
}

short CCaptureDevices::GetCount()
{
    return GetCaptureListCount(*this);
}

CString CCaptureDevices::Item(short nIndex)
{
    CString result;
    static const BYTE parms[] = VTS_I2;
    InvokeHelper(DISPID_LIST_ITEM, DISPATCH_METHOD, VT_BSTR, (void*)&result, parms, nIndex);
    return result;
}

short CCapturePins::GetCount()
{
    return GetCaptureListCount(*this);
}

CString CCapturePins::Item(short nIndex)
{
    CString result;
    static const BYTE parms[] = VTS_I2;
    InvokeHelper(DISPID_LIST_ITEM, DISPATCH_METHOD, VT_BSTR, (void*)&result, parms, nIndex);
    return result;
}

short CWmaProfiles::GetCount()
{
    return GetCaptureListCount(*this);
}

CString CWmaProfiles::Item(short nIndex)
{
    CString result;
    static const BYTE parms[] = VTS_I2;
    InvokeHelper(DISPID_PROFILE_LIST_ITEM, DISPATCH_METHOD, VT_BSTR, (void*)&result, parms, nIndex);
    return result;
}
