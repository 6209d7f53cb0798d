/*
 * Reads a list's count and names through late-bound calls, kept outside the list template so that
 * its instances share them.
 */
#include "capture_lists.h"

short GetCaptureListCount(COleDispatchDriver& list)
{
    short result;
    list.GetProperty(DISPID_LIST_COUNT, VT_I2, (void*)&result);
    return result;
}

CString GetCaptureListItem(COleDispatchDriver& list, DISPID dispidItem, short nIndex)
{
    CString result;
    static const BYTE parms[] = VTS_I2;
    list.InvokeHelper(dispidItem, DISPATCH_METHOD, VT_BSTR, (void*)&result, parms, nIndex);
    return result;
}
