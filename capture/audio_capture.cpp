/*
 * Drives the hosted capture control by late-bound calls, each passing a dispatch id and a variant
 * type to the CWnd automation helpers. No setting or list is cached here: a setter writes straight
 * to the control and a getter asks it afresh. The control must have been made, by Create or by a
 * dialog, before the other calls can reach it.
 */
#include "audio_capture.h"

#include "capture_ids.h"

IMPLEMENT_DYNCREATE(CAudioCapture, CWnd)

const CLSID CAudioCapture::clsid = CLSID_AudioCapture;

CAudioCapture::~CAudioCapture() {}

BOOL CAudioCapture::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // The CLSID from GetClsid, not a window class name, decides which control is made.
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

CCaptureDevices CAudioCapture::GetDeviceList()
{
    LPDISPATCH pDispatch = NULL;
    GetProperty(DISPID_DEVICE_LIST, VT_DISPATCH, (void*)&pDispatch);
    // The wrapper takes over the reference the property read returned, so it must not be released
    // here as well.
    return CCaptureDevices(pDispatch);
}

void CAudioCapture::SetDeviceIndex(short nNewValue)
{
    SetProperty(DISPID_DEVICE_INDEX, VT_I2, nNewValue);
}

CCapturePins CAudioCapture::GetPinList()
{
    LPDISPATCH pDispatch = NULL;
    GetProperty(DISPID_PIN_LIST, VT_DISPATCH, (void*)&pDispatch);
    return CCapturePins(pDispatch);
}

void CAudioCapture::SetPinIndex(short nNewValue)
{
    SetProperty(DISPID_PIN_INDEX, VT_I2, nNewValue);
}

void CAudioCapture::SetFileName(LPCTSTR lpszNewValue)
{
    // For VT_BSTR the helper takes a plain string and makes the BSTR for the call itself.
    SetProperty(DISPID_FILE_NAME, VT_BSTR, lpszNewValue);
}

CWmaProfiles CAudioCapture::GetWmaProfileList()
{
    LPDISPATCH pDispatch = NULL;
    GetProperty(DISPID_WMA_PROFILE_LIST, VT_DISPATCH, (void*)&pDispatch);
    return CWmaProfiles(pDispatch);
}

void CAudioCapture::SetWmaProfile(short nNewValue)
{
    SetProperty(DISPID_WMA_PROFILE, VT_I2, nNewValue);
}

void CAudioCapture::SetOutputFormat(long nNewValue)
{
    SetProperty(DISPID_OUTPUT_FORMAT, VT_I4, nNewValue);
}

void CAudioCapture::SetChannels(short nNewValue)
{
    SetProperty(DISPID_CHANNELS, VT_I2, nNewValue);
}

void CAudioCapture::SetSampleRate(long nNewValue)
{
    SetProperty(DISPID_SAMPLE_RATE, VT_I4, nNewValue);
}

void CAudioCapture::SetBitsPerSample(short nNewValue)
{
    SetProperty(DISPID_BITS_PER_SAMPLE, VT_I2, nNewValue);
}

void CAudioCapture::SetMp3Bitrate(short nNewValue)
{
    SetProperty(DISPID_MP3_BITRATE, VT_I2, nNewValue);
}

void CAudioCapture::StopCapture()
{
    InvokeHelper(DISPID_STOP_CAPTURE, DISPATCH_METHOD, VT_EMPTY, NULL, NULL);
}

BOOL CAudioCapture::StartCapture()
{
    BOOL result = FALSE;
    // With VT_BOOL the helper stores a full BOOL, turning the automation value -1 into 1, so
    // result must not be a VARIANT_BOOL.
    InvokeHelper(DISPID_START_CAPTURE, DISPATCH_METHOD, VT_BOOL, (void*)&result, NULL);
    return result;
}

CString CAudioCapture::GetDeviceId(short nIndex)
{
    CString result;
    static const BYTE parms[] = VTS_I2;
    // parms gives the type of each argument that follows it; the two must agree, since the helper
    // reads a variable argument list.
    InvokeHelper(DISPID_DEVICE_ID, DISPATCH_METHOD, VT_BSTR, (void*)&result, parms, nIndex);
    return result;
}

CString CAudioCapture::GetPinId(short nIndex)
{
    CString result;
    static const BYTE parms[] = VTS_I2;
    InvokeHelper(DISPID_PIN_ID, DISPATCH_METHOD, VT_BSTR, (void*)&result, parms, nIndex);
    return result;
}
