// COleDispatchDriver, the automation exceptions and the call that builds the
// DISPPARAMS of a typed argument list, invokes, and turns the result or the
// failure into the caller's types.
#include "afxdisp.h"

#include <cstring>
#include <vector>

namespace {

// Copies a message into a caller's buffer, cut to fit.
BOOL copyMessage(const std::string& text, LPTSTR buffer, UINT size)
{
    // A size of 0 has to leave here, because size - 1 below would wrap round to the largest UINT.
    if (!buffer || size == 0)
        return FALSE;
    // One byte is kept for the closing zero, and the count is in bytes: with size 5, "abcdef" is
    // stored as "abcd".
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return TRUE;
}

// The argument variants of one call; frees the strings it made.
struct Arguments {
    std::vector<VARIANT> rg;  // last argument first, as DISPPARAMS wants
    ~Arguments()
    {
        // Interface pointers were stored without AddRef, so clearing them here would drop a
        // reference that belongs to the caller. Only the strings were allocated for the call.
        for (VARIANT& v : rg)
            if (v.vt == VT_BSTR)
                VariantClear(&v);
    }
};

// Reads one argument of type vt from the list into v. False for a type that
// the parameter lists do not know.
bool readArgument(VARTYPE vt, va_list& args, VARIANT* v)
{
    VariantInit(v);
    v->vt = vt;
    switch (vt) {
    case VT_I2:
        // A short or BYTE passed through an ellipsis arrives as int, and a float as double, so
        // each is read at its promoted type and then narrowed.
        v->iVal = SHORT(va_arg(args, int));
        return true;
    case VT_I4:
        v->lVal = LONG(va_arg(args, long));
        return true;
    case VT_UI1:
        v->bVal = BYTE(va_arg(args, int));
        return true;
    case VT_R4:
        v->fltVal = float(va_arg(args, double));
        return true;
    case VT_R8:
        v->dblVal = va_arg(args, double);
        return true;
    case VT_BOOL:
        // VARIANT_TRUE is -1, not 1, so a BOOL cannot be copied over as it is: 1 or 5 both become
        // -1.
        v->boolVal = va_arg(args, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case VT_ERROR:
        v->scode = va_arg(args, SCODE);
        return true;
    case VT_BSTR: {
        const char* text = va_arg(args, const char*);
        // A null text is sent as an empty string. The new BSTR is freed by Arguments once
        // invokeCore has put the variant into its vector.
        v->bstrVal = platform::bstrFromUtf8(text ? text : "");
        return true;
    }
    case VT_DISPATCH:
        v->pdispVal = va_arg(args, LPDISPATCH);
        return true;
    case VT_UNKNOWN:
        v->punkVal = va_arg(args, LPUNKNOWN);
        return true;
    case VT_VARIANT: {
        const VARIANT* src = va_arg(args, const VARIANT*);
        // Passed by reference to the caller's variant, which keeps owning it.
        v->vt = VT_VARIANT | VT_BYREF;
        v->pvarVal = const_cast<VARIANT*>(src);
        // A null variant pointer counts as unreadable, and invokeCore reports it as
        // DISP_E_BADVARTYPE.
        return src != nullptr;
    }
    default:
        v->vt = VT_EMPTY;
        return false;
    }
}

// Keep this list in step with storeResult: a type accepted here without a case there would fall
// into its default branch, and the result would be lost without an error. VT_EMPTY means that no
// result is wanted.
bool knownResultType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_ERROR:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_VARIANT:
        return true;
    default:
        return false;
    }
}

// Stores the result in the caller's variable; takes over what it holds.
void storeResult(VARTYPE vtRet, VARIANT* result, void* pvRet)
{
    // pvRet must point at the C++ type written by the case, which is not always the variant's own:
    // VT_BOOL writes a BOOL of 0 or 1, and VT_BSTR assigns to a CString that must already be
    // constructed. Except for VT_VARIANT, invokeCore has made the result's type equal vtRet.
    switch (vtRet) {
    case VT_I2:
        *static_cast<short*>(pvRet) = result->iVal;
        break;
    case VT_I4:
        *static_cast<LONG*>(pvRet) = result->lVal;
        break;
    case VT_UI1:
        *static_cast<BYTE*>(pvRet) = result->bVal;
        break;
    case VT_R4:
        *static_cast<float*>(pvRet) = result->fltVal;
        break;
    case VT_R8:
        *static_cast<double*>(pvRet) = result->dblVal;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(pvRet) = result->boolVal != VARIANT_FALSE;
        break;
    case VT_ERROR:
        *static_cast<SCODE*>(pvRet) = result->scode;
        break;
    case VT_BSTR:
        *static_cast<CString*>(pvRet) = CString(platform::utf8FromBstr(result->bstrVal));
        VariantClear(result);
        break;
    case VT_DISPATCH:
        *static_cast<LPDISPATCH*>(pvRet) = result->pdispVal;  // the reference passes on
        // VariantInit only marks the variant empty. VariantClear would release the pointer that
        // the caller has just been given and must release itself.
        VariantInit(result);
        break;
    case VT_UNKNOWN:
        *static_cast<LPUNKNOWN*>(pvRet) = result->punkVal;
        VariantInit(result);
        break;
    case VT_VARIANT: {
        VARIANT* out = static_cast<VARIANT*>(pvRet);
        // The old content is freed first, so the caller's variant has to be initialised before the
        // call, even if only to VT_EMPTY.
        VariantClear(out);
        *out = *result;
        VariantInit(result);
        break;
    }
    default:
        break;
    }
}

[[noreturn]] void throwDispatchFailure(EXCEPINFO* ei)
{
    // A server may put off filling in the details until asked, so this has to run before any field
    // is read.
    if (ei->pfnDeferredFillIn)
        ei->pfnDeferredFillIn(ei);
    auto* e = new COleDispatchException(platform::utf8FromBstr(ei->bstrDescription).c_str(), 0, ei->wCode);
    // The scode counts only when wCode is 0. With wCode 1004, m_scError stays S_OK and the message
    // is built from wCode.
    e->m_scError = ei->wCode == 0 ? ei->scode : S_OK;
    e->m_strSource = CString(platform::utf8FromBstr(ei->bstrSource));
    e->m_strHelpFile = CString(platform::utf8FromBstr(ei->bstrHelpFile));
    e->m_dwHelpContext = ei->dwHelpContext;
    // The caller of Invoke owns these three strings. They are freed only now that the exception
    // has its own copies.
    SysFreeString(ei->bstrSource);
    SysFreeString(ei->bstrDescription);
    SysFreeString(ei->bstrHelpFile);
    throw e;
}

}  // namespace

// ---- the container switch ----

void AfxEnableControlContainer()
{
    platform::setControlContainerEnabled(true);
}

// ---- exceptions ----

IMPLEMENT_DYNAMIC(COleException, CException)
IMPLEMENT_DYNAMIC(COleDispatchException, CException)

COleException::COleException(SCODE sc) : m_sc(sc) {}

COleException::COleException(SCODE sc, LPCTSTR lpszDescription) : m_sc(sc), m_strDescription(lpszDescription) {}

BOOL COleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    std::string text = m_strDescription.IsEmpty() ? platform::hresultText(m_sc) : std::string(m_strDescription);
    return copyMessage(text, lpszError, nMaxError);
}

COleDispatchException::COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode)
    : m_wCode(wCode), m_scError(S_OK), m_strDescription(lpszDescription), m_dwHelpContext(nHelpID)
{}

BOOL COleDispatchException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = m_dwHelpContext;
    std::string text(m_strDescription);
    // Without a description the text comes from wCode, such as "Error 1004.", then from m_scError,
    // and last from the general DISP_E_EXCEPTION.
    if (text.empty())
        text = m_wCode != 0 ? "Error " + std::to_string(m_wCode) + "."
                            : platform::hresultText(m_scError != S_OK ? m_scError : DISP_E_EXCEPTION);
    return copyMessage(text, lpszError, nMaxError);
}

void AfxThrowOleException(SCODE sc)
{
    throw new COleException(sc);
}

// ---- the call ----

namespace {

// args may be NULL when pbParamInfo names no argument.
void invokeCore(LPDISPATCH lpDispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                const BYTE* pbParamInfo, va_list* args)
{
    if (!lpDispatch)
        throw new COleException(E_POINTER, "There is no automation object to call.");
    if (!knownResultType(vtRet))
        AfxThrowOleException(DISP_E_BADVARTYPE);
    if (vtRet != VT_EMPTY && !pvRet)
        AfxThrowOleException(E_POINTER);

    Arguments a;
    // The list holds one type byte for each argument and ends at a zero byte, so VT_EMPTY, which
    // is 0, can never stand for an argument.
    size_t count = pbParamInfo ? std::strlen(reinterpret_cast<const char*>(pbParamInfo)) : 0;
    if (count && !args)
        AfxThrowOleException(DISP_E_BADPARAMCOUNT);
    // The new elements are zeroed, which is VT_EMPTY. If reading throws part way, the destructor
    // therefore meets only finished or empty variants.
    a.rg.resize(count);
    for (size_t i = 0; i < count; ++i) {
        VARIANT v;
        if (!readArgument(VARTYPE(pbParamInfo[i]), *args, &v))
            AfxThrowOleException(DISP_E_BADVARTYPE);
        // Filled from the back: of three arguments the first goes to rg[2] and the last to rg[0].
        a.rg[count - 1 - i] = v;
    }

    DISPID namedPut = DISPID_PROPERTYPUT;
    DISPPARAMS params = {count ? a.rg.data() : nullptr, nullptr, UINT(count), 0};
    // A property put must name its new value DISPID_PROPERTYPUT, and named arguments come first in
    // the array. The reversed order sees to that: for an index 3 and a value x, passed in that
    // order, rg is {x, 3} and the name applies to x.
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &namedPut;
        params.cNamedArgs = 1;
    }

    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep;
    std::memset(&excep, 0, sizeof excep);
    UINT argErr = 0;
    HRESULT hr = lpDispatch->Invoke(dwDispID, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &params,
                                    vtRet == VT_EMPTY ? nullptr : &result, &excep, &argErr);
    if (FAILED(hr)) {
        VariantClear(&result);
        if (hr == DISP_E_EXCEPTION)
            throwDispatchFailure(&excep);
        // throwDispatchFailure frees these strings itself. For other failures they are freed here,
        // in case the server set any.
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        AfxThrowOleException(hr);
    }
    if (vtRet == VT_EMPTY)
        return;
    // The server may answer with another type, for example VT_I4 where VT_I2 was asked for, so the
    // result is converted in place. VT_VARIANT takes whatever came.
    if (vtRet != VT_VARIANT && result.vt != vtRet) {
        HRESULT cv = VariantChangeType(&result, &result, 0, vtRet);
        if (FAILED(cv)) {
            VariantClear(&result);
            AfxThrowOleException(cv);
        }
    }
    // This is the only write to pvRet, so a call that throws earlier leaves the caller's variable
    // as it was.
    storeResult(vtRet, &result, pvRet);
}

}  // namespace

namespace platform {

void invokeDispatch(LPDISPATCH lpDispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                    const BYTE* pbParamInfo, va_list argList)
{
    // Where va_list is an array type, a parameter of that type is really a pointer, and its
    // address would not be a va_list*. The local copy has the right type for invokeCore.
    va_list args;
    va_copy(args, argList);
    try {
        invokeCore(lpDispatch, dwDispID, wFlags, vtRet, pvRet, pbParamInfo, &args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void getDispatchProperty(LPDISPATCH lpDispatch, DISPID dwDispID, VARTYPE vtProp, void* pvProp)
{
    invokeCore(lpDispatch, dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp, nullptr, nullptr);
}

void setDispatchProperty(LPDISPATCH lpDispatch, DISPID dwDispID, VARTYPE vtProp, va_list argList)
{
    BYTE paramInfo[2] = {BYTE(vtProp), 0};
    // Checked before paramInfo is used: VT_EMPTY would read as the end of the list, and a type
    // above 0xFF would lose its high bits, so that 0x4003 would pass as 3, VT_I4.
    if (vtProp == VT_EMPTY || vtProp > 0xFF)
        AfxThrowOleException(DISP_E_BADVARTYPE);
    // Objects are assigned by reference, and other values by an ordinary put.
    WORD flags =
        (vtProp == VT_DISPATCH || vtProp == VT_UNKNOWN) ? WORD(DISPATCH_PROPERTYPUTREF) : WORD(DISPATCH_PROPERTYPUT);
    invokeDispatch(lpDispatch, dwDispID, flags, VT_EMPTY, nullptr, paramInfo, argList);
}

}  // namespace platform

// ---- COleDispatchDriver ----

COleDispatchDriver::COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease)
    : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease)
{}

COleDispatchDriver::~COleDispatchDriver()
{
    ReleaseDispatch();
}

void COleDispatchDriver::ReleaseDispatch()
{
    // The member is cleared before Release, so a second call, or one made while Release runs,
    // finds nothing to release. Without m_bAutoRelease the pointer is merely forgotten.
    LPDISPATCH d = m_lpDispatch;
    m_lpDispatch = nullptr;
    if (d && m_bAutoRelease)
        d->Release();
}

void COleDispatchDriver::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                                      ...)
{
    va_list args;
    va_start(args, pbParamInfo);
    // Failures arrive as exceptions, so va_end is needed on both ways out.
    try {
        InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void COleDispatchDriver::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                       const BYTE* pbParamInfo, va_list argList)
{
    // After ReleaseDispatch the pointer is null, and the call throws a COleException with
    // E_POINTER.
    platform::invokeDispatch(m_lpDispatch, dwDispID, wFlags, vtRet, pvRet, pbParamInfo, argList);
}

void COleDispatchDriver::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const
{
    platform::getDispatchProperty(m_lpDispatch, dwDispID, vtProp, pvProp);
}
