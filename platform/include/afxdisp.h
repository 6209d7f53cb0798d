// The framework's automation classes: the dispatch driver that calls an
// IDispatch by dispatch id with typed arguments and results, the two
// automation exceptions, and the switch that enables the control container.
#pragma once

#include "afxbase.h"
#include "afxstr.h"
#include "oleauto.h"

#include <cstdarg>

// Parameter lists of InvokeHelper: strings of VARTYPEs, one byte per
// argument, concatenated (e.g. VTS_I2 VTS_BSTR). The arguments that follow in
// the call are read as: VTS_I2 short (an int after promotion), VTS_I4 long,
// VTS_BOOL BOOL, VTS_BSTR a narrow string (LPCTSTR, NULL for an empty one),
// VTS_DISPATCH/VTS_UNKNOWN an interface pointer (no reference is passed),
// VTS_R4/VTS_R8 double, VTS_SCODE SCODE, VTS_VARIANT const VARIANT*.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"

// Switches the control container on, so that dialogs and CWnd::CreateControl
// can host controls named by CLSID.
void AfxEnableControlContainer();

// A failing HRESULT of an automation call that carried no exception
// information (unknown member, type mismatch, no control, ...).
class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(SCODE sc = S_OK);
    // An HRESULT with a description of the failure's circumstances, shown in
    // place of the HRESULT's own text.
    COleException(SCODE sc, LPCTSTR lpszDescription);

    SCODE m_sc;
    CString m_strDescription;

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) const override;
};

// A call that failed with DISP_E_EXCEPTION: what the object said about it.
class COleDispatchException : public CException {
    DECLARE_DYNAMIC(COleDispatchException)
public:
    COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode);

    WORD m_wCode;         // the object's error code, or 0
    SCODE m_scError;      // the object's SCODE when m_wCode is 0
    CString m_strSource;  // the object that failed
    CString m_strDescription;
    CString m_strHelpFile;
    DWORD m_dwHelpContext;

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) const override;
};

// Throws a new exception by pointer; the catcher calls Delete on it.
[[noreturn]] void AfxThrowOleException(SCODE sc);

// Calls an IDispatch by dispatch id. Results come back in the type of vtRet:
// VT_EMPTY nothing, VT_I2 short*, VT_I4 LONG* (32 bits), VT_BOOL BOOL*,
// VT_BSTR CString*, VT_DISPATCH LPDISPATCH* (carrying one reference, which
// the caller releases), VT_UNKNOWN LPUNKNOWN* (likewise), VT_R4 float*,
// VT_R8 double*, VT_ERROR SCODE*, VT_VARIANT VARIANT* (cleared first). A
// result of another type is converted as VariantChangeType does. Every
// failure throws: COleDispatchException for DISP_E_EXCEPTION, COleException
// for any other failing HRESULT.
class COleDispatchDriver {
public:
    // Takes lpDispatch; with bAutoRelease the driver owns that reference.
    COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    COleDispatchDriver(const COleDispatchDriver&) = delete;
    COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;
    ~COleDispatchDriver();

    // Releases the object when owned, and forgets it in any case.
    void ReleaseDispatch();

    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                       va_list argList);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;

    operator LPDISPATCH() { return m_lpDispatch; }

    LPDISPATCH m_lpDispatch;
    BOOL m_bAutoRelease;
};

namespace platform {

// The call behind COleDispatchDriver::InvokeHelperV and CWnd's automation
// members. A NULL lpDispatch throws COleException(E_POINTER).
void invokeDispatch(LPDISPATCH lpDispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                    const BYTE* pbParamInfo, va_list argList);
// A property read (DISPATCH_PROPERTYGET, no argument).
void getDispatchProperty(LPDISPATCH lpDispatch, DISPID dwDispID, VARTYPE vtProp, void* pvProp);
// The one-byte parameter list of a property write of type vtProp.
void setDispatchProperty(LPDISPATCH lpDispatch, DISPID dwDispID, VARTYPE vtProp, va_list argList);

}  // namespace platform
