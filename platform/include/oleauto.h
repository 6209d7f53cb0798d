// Automation: HRESULT codes, GUIDs, BSTR strings, VARIANTs, the IUnknown and
// IDispatch interfaces, and the control container that creates controls named
// by CLSID in dialogs and other windows.
#pragma once

#include "wintypes.h"

#include <atomic>
#include <functional>
#include <string>

// ---- result codes ----

typedef LONG SCODE;

#define MAKE_HRESULT(sev, fac, code) ((HRESULT)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))
#define HRESULT_CODE(hr) ((hr)&0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)

#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_ABORT ((HRESULT)0x80004004L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define E_ACCESSDENIED ((HRESULT)0x80070005L)
#define E_HANDLE ((HRESULT)0x80070006L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)

#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001L)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003L)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004L)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006L)
#define DISP_E_NONAMEDARGS ((HRESULT)0x80020007L)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008L)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009L)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000AL)
#define DISP_E_BADINDEX ((HRESULT)0x8002000BL)
#define DISP_E_UNKNOWNLCID ((HRESULT)0x8002000CL)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000EL)
#define DISP_E_PARAMNOTOPTIONAL ((HRESULT)0x8002000FL)

#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)

// ---- GUIDs ----

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}

extern const GUID GUID_NULL;
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL
extern const IID IID_IUnknown;   // {00000000-0000-0000-C000-000000000046}
extern const IID IID_IDispatch;  // {00020400-0000-0000-C000-000000000046}

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either case,
// braces required). CO_E_CLASSSTRING for any other text; *pclsid is then
// GUID_NULL.
HRESULT CLSIDFromString(LPCSTR lpsz, LPCLSID pclsid);
// Writes the braced upper-case text of a GUID (38 characters and the
// terminator). Returns the characters written including the terminator, or 0
// when the buffer is too small.
int StringFromGUID2(REFGUID rguid, LPSTR lpsz, int cchMax);

// ---- strings ----

// Automation strings are UTF-16, counted by a length prefix and terminated.
typedef char16_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

// A BSTR copy of a terminated string; NULL for a NULL argument.
BSTR SysAllocString(const OLECHAR* psz);
// A BSTR of ui characters copied from pch (zero-filled when pch is NULL).
BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui);
// Characters of a BSTR, embedded nulls counted; 0 for NULL.
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);
// Frees a BSTR; NULL is accepted.
void SysFreeString(BSTR bstr);

// ---- VARIANT ----

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0fff,
};

struct IUnknown;
struct IDispatch;
typedef IUnknown* LPUNKNOWN;
typedef IDispatch* LPDISPATCH;

typedef struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        struct tagVARIANT* pvarVal;
        void* byref;
    };
} VARIANT, VARIANTARG, *LPVARIANT, *LPVARIANTARG;

#define V_VT(v) ((v)->vt)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_R8(v) ((v)->dblVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ERROR(v) ((v)->scode)

// Flags of VariantChangeType.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant holds (a BSTR, a reference to an interface) and
// leaves it VT_EMPTY. By-reference variants own nothing.
HRESULT VariantClear(VARIANTARG* pvarg);
// Clears the destination, then makes it a deep copy: strings are copied,
// interfaces gain a reference.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Converts between VT_EMPTY, VT_I2, VT_I4, VT_UI1, VT_R4, VT_R8, VT_BOOL and
// VT_BSTR (numbers in decimal; booleans as "-1"/"0", or "True"/"False" with
// VARIANT_ALPHABOOL; text "True"/"False" or a number to a boolean), and
// copies VT_DISPATCH/VT_UNKNOWN to their own kind. A by-reference source is
// read through; a chain of VT_BYREF|VT_VARIANT references deeper than eight
// (a cycle among them) is DISP_E_BADVARTYPE. DISP_E_OVERFLOW when the value does not fit,
// DISP_E_TYPEMISMATCH when it has no meaning in the target type,
// DISP_E_BADVARTYPE for a type outside these. pvargDest may equal pvarSrc;
// the destination is left unchanged on failure.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);

// ---- IUnknown, IDispatch ----

typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD LCID;

#define DISPID_UNKNOWN ((DISPID)-1)
#define DISPID_VALUE ((DISPID)0)
#define DISPID_PROPERTYPUT ((DISPID)-3)

#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

// Arguments of a call: rgvarg holds them last first (rgvarg[cArgs - 1] is the
// first argument); the named ones come first in rgvarg, with their ids in
// rgdispidNamedArgs (a property put names its value DISPID_PROPERTYPUT).
typedef struct tagDISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

// What a call that failed with DISP_E_EXCEPTION reports. Either wCode or
// scode is non-zero. The caller frees the strings.
typedef struct tagEXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT(CALLBACK* pfnDeferredFillIn)(struct tagEXCEPINFO*);
    SCODE scode;
} EXCEPINFO, *LPEXCEPINFO;

// Objects are reference counted: each pointer handed out carries one
// reference, which its holder gives back with Release.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Members are called by dispatch id only: there is no type information and
// no lookup of names.
struct IDispatch : IUnknown {
    // Calls member dispIdMember as wFlags says (DISPATCH_METHOD,
    // DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT). On DISP_E_EXCEPTION,
    // pExcepInfo (when given) describes the failure; on DISP_E_TYPEMISMATCH
    // and DISP_E_PARAMNOTFOUND, puArgErr (when given) is the rgvarg index of
    // the argument at fault.
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

// ---- the control container ----

// Makes a control in a host child window that the container has created. It
// returns the control's IDispatch with one reference, which the container
// keeps until the host window is destroyed; NULL when it cannot.
typedef std::function<IDispatch*(HWND hwndHost)> ControlFactory;

// What a control class tells its containers before one is made (its
// registered status bits).
#define OLEMISC_INVISIBLEATRUNTIME 0x00000400  // no user interface when running

// Registers (or replaces) the factory of a CLSID, with the class's status
// bits. The host window of a control that is invisible at run time stays
// hidden: it takes no focus, is no Tab stop and is not shown to assistive
// technologies.
void RegisterControlFactory(REFCLSID clsid, ControlFactory factory, DWORD miscStatus = 0);
void UnregisterControlFactory(REFCLSID clsid);

namespace platform {

// The framework's AfxEnableControlContainer switches the container on; until
// then no window can host a control.
void setControlContainerEnabled(bool enabled);

// The class name of the host windows of controls.
extern const char* const kControlHostClassName;

// The message in which a host window's parent receives an event of the
// hosted control: wParam is the host's child id, lParam the event's dispatch
// id.
constexpr UINT kControlEventMessage = 0x037F;

// Fires an event (without arguments) of the control that a host window
// hosts to the host's parent, as kControlEventMessage. Any thread may call
// it: the event is queued and delivered on the window thread, unless by then
// the host window is gone or stillWanted (called on the window thread) says
// it no longer matters.
void postControlEvent(HWND host, DISPID dispid, std::function<bool()> stillWanted = {});

// The control hosted by a window, or NULL for a window without one. The
// pointer is borrowed (no reference is added): it is valid while the host
// window exists.
IDispatch* controlDispatchOf(HWND hwnd);

// UTF-8 text to a new BSTR (the caller frees it); len -1 means up to the
// terminator. NULL text gives an empty string.
BSTR bstrFromUtf8(const char* text, int len = -1);
// A BSTR's text in UTF-8; NULL gives "".
std::string utf8FromBstr(BSTR bstr);
// A readable sentence for an HRESULT, as the system's message table gives it
// ("Type mismatch.", "Member not found.", ...), or "Error 0x80004005." for a
// code without one.
std::string hresultText(HRESULT hr);
// The braced upper-case text of a GUID.
std::string guidText(REFGUID guid);

// A base for objects that serve IDispatch: thread-safe reference count that
// starts at one and deletes the object at zero, QueryInterface for IUnknown
// and IDispatch, no type information and no names. Derived classes implement
// Invoke.
class DispatchObject : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

protected:
    DispatchObject() = default;
    ~DispatchObject() override = default;

private:
    std::atomic<ULONG> refs_{1};
};

// Checks the shape of a call: exactly argCount positional arguments and, for
// a property put, the value named DISPID_PROPERTYPUT (and nothing else named).
// DISP_E_BADPARAMCOUNT or DISP_E_PARAMNOTFOUND/DISP_E_NONAMEDARGS otherwise.
HRESULT checkDispParams(const DISPPARAMS* params, WORD wFlags, UINT argCount);
// Argument number index (0 is the first, counted in call order) converted to
// vt into *out (which the caller clears). DISP_E_PARAMNOTFOUND when absent,
// DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when it does not convert; *puArgErr
// (when given) then names its rgvarg position.
HRESULT dispArgument(const DISPPARAMS* params, UINT index, VARTYPE vt, VARIANT* out, UINT* puArgErr);
// Fills *excepInfo (when given) for a DISP_E_EXCEPTION failure with a source
// and a description, and returns DISP_E_EXCEPTION.
HRESULT setDispatchException(EXCEPINFO* excepInfo, const std::string& source, const std::string& description,
                             SCODE scode = E_FAIL);

}  // namespace platform
