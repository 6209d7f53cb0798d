// Automation values: GUID text, BSTR allocation, VARIANT copying and type
// conversion, result-code texts, and the helpers that dispatch objects use to
// read their arguments and report failures.
#include "oleauto.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Implements the automation value types on top of malloc, Qt strings and the C library. A VARIANT
// owns its BSTR or interface reference unless VT_BYREF is set, and clearing, copying and
// converting all follow that rule. Conversion first reads the source into a plain value, then
// builds the result in a local variant, and replaces the destination last, so a failed conversion
// leaves the destination as it was. Dispatch objects first check a call's shape with
// checkDispParams, fetch each argument through dispArgument, which relies on VariantChangeType,
// and report errors through setDispatchException. Destination variants must be initialised
// beforehand, because their old content is released.
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ---- GUID text ----

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // The null terminator ends up here too, so readHex stops at the end of a string that is too
    // short.
    return -1;
}

// Reads `digits` hex digits at s; false if any is not one.
bool readHex(const char* s, int digits, uint32_t* value)
{
    // Eight digits fill the 32 bits exactly; a larger count would push the first digits out.
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        int d = hexValue(s[i]);
        if (d < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "C0" gives 12, then 12 * 16 + 0 = 192.
        v = (v << 4) | uint32_t(d);
    }
    *value = v;
    return true;
}

}  // namespace

// Accepts only the 38-character form with braces and hyphens. The output is set to GUID_NULL
// before the text is checked, and the parsed value is gathered in a local, so a failure at any
// digit leaves GUID_NULL and never a half-filled id.
HRESULT CLSIDFromString(LPCSTR lpsz, LPCLSID pclsid)
{
    if (!pclsid)
        return E_POINTER;
    *pclsid = GUID_NULL;
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (!lpsz || std::strlen(lpsz) != 38 || lpsz[0] != '{' || lpsz[37] != '}' || lpsz[9] != '-' || lpsz[14] != '-' ||
        lpsz[19] != '-' || lpsz[24] != '-')
        return CO_E_CLASSSTRING;
    GUID g;
    uint32_t v;
    if (!readHex(lpsz + 1, 8, &v))
        return CO_E_CLASSSTRING;
    g.Data1 = v;
    if (!readHex(lpsz + 10, 4, &v))
        return CO_E_CLASSSTRING;
    g.Data2 = WORD(v);
    if (!readHex(lpsz + 15, 4, &v))
        return CO_E_CLASSSTRING;
    g.Data3 = WORD(v);
    // Positions of the eight Data4 byte pairs in the text. The step from 22 to 25 skips the hyphen
    // at 24; the last pair, at 35 and 36, ends right before the closing brace.
    static const int offsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(lpsz + offsets[i], 2, &v))
            return CO_E_CLASSSTRING;
        g.Data4[i] = BYTE(v);
    }
    *pclsid = g;
    return S_OK;
}

int StringFromGUID2(REFGUID rguid, LPSTR lpsz, int cchMax)
{
    // 38 characters and the terminator need 39 places. A smaller buffer is left untouched and
    // reported as 0; the success value counts the terminator as well.
    if (!lpsz || cchMax < 39)
        return 0;
    std::snprintf(lpsz, size_t(cchMax), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(rguid.Data1),
                  unsigned(rguid.Data2), unsigned(rguid.Data3), rguid.Data4[0], rguid.Data4[1], rguid.Data4[2],
                  rguid.Data4[3], rguid.Data4[4], rguid.Data4[5], rguid.Data4[6], rguid.Data4[7]);
    return 39;
}

// ---- BSTR ----
// Layout: a 32-bit byte count, then the characters, then a null character.
// The BSTR points at the first character.

BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui)
{
    // Keeps the byte count within its 32-bit prefix, and leaves room for the prefix and the
    // terminator in the sum passed to malloc.
    if (ui > (UINT_MAX - 8) / sizeof(OLECHAR))
        return nullptr;
    size_t bytes = size_t(ui) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    // The stored count leaves out the terminator: with two-byte characters, a string of 3 stores 6
    // in a block of 4 + 6 + 2 = 12 bytes.
    uint32_t count = uint32_t(bytes);
    std::memcpy(block, &count, sizeof count);
    BSTR s = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
    // Without source text the caller gets ui zeroed characters to fill in. With it, exactly ui
    // characters are copied, embedded nulls included.
    if (pch)
        std::memcpy(s, pch, bytes);
    else
        std::memset(s, 0, bytes);
    s[ui] = 0;
    return s;
}

BSTR SysAllocString(const OLECHAR* psz)
{
    // Null stays null, while an empty string yields an allocated BSTR of length 0.
    if (!psz)
        return nullptr;
    UINT n = 0;
    while (psz[n])
        ++n;
    return SysAllocStringLen(psz, n);
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    uint32_t count;
    // The length comes from the prefix and not from a search for the terminator, so embedded nulls
    // count. The pointer must therefore have come from SysAllocStringLen or SysAllocString; an
    // ordinary wide string has no prefix to read.
    std::memcpy(&count, reinterpret_cast<unsigned char*>(bstr) - sizeof(uint32_t), sizeof count);
    return count;
}

UINT SysStringLen(BSTR bstr)
{
    return SysStringByteLen(bstr) / sizeof(OLECHAR);
}

void SysFreeString(BSTR bstr)
{
    // malloc returned the address of the prefix, so that is the address free needs.
    if (bstr)
        std::free(reinterpret_cast<unsigned char*>(bstr) - sizeof(uint32_t));
}

// ---- VARIANT ----

void VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg)
        return;
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

// Releases what the variant owns and resets it to VT_EMPTY. The type field decides what is freed,
// so the variant must have been initialised before the first call.
HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    // A by-reference variant only points at storage that belongs to someone else; dropping the
    // pointer is enough.
    if (!(pvarg->vt & VT_BYREF)) {
        switch (pvarg->vt) {
        case VT_BSTR:
            SysFreeString(pvarg->bstrVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (pvarg->punkVal)
                pvarg->punkVal->Release();
            break;
        default:
            break;
        }
    }
    // Resetting the type and pointers keeps a second clear from freeing the same string or
    // releasing the same object twice.
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    // Starts as a bitwise copy, which suffices for numbers and for by-reference variants: the copy
    // then points at the same storage as the source. Strings and interfaces get their own
    // ownership below.
    VARIANT copy = *pvargSrc;
    if (!(copy.vt & VT_BYREF)) {
        if (copy.vt == VT_BSTR && copy.bstrVal) {
            // Duplicated by stored length to keep embedded nulls. If this fails, the destination
            // still holds its old value.
            copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
            copy.punkVal->AddRef();
        }
    }
    // Cleared only after the new reference has been taken: if both variants hold the same object
    // and the destination has its last other reference, releasing first could destroy it.
    VariantClear(pvargDest);
    *pvargDest = copy;
    return S_OK;
}

namespace {

// The value of a variant as one of a few plain kinds, read through a
// reference when it is one.
struct Plain {
    // Tells which of the fields below is filled. Other marks a type that was read but has no
    // conversion here.
    enum Kind { Empty, Integer, Real, Bool, Text, Interface, Other } kind = Other;
    long long i = 0;
    double r = 0;
    bool b = false;
    BSTR text = nullptr;  // borrowed
    // Borrowed like the text: no reference is added, so it may be used only while the source
    // variant is alive and unchanged.
    IUnknown* unk = nullptr;
    // The type without VT_BYREF; it keeps VT_DISPATCH and VT_UNKNOWN apart, which share the kind
    // Interface.
    VARTYPE vt = VT_EMPTY;
};

// How many VT_BYREF|VT_VARIANT references a value may be read through. The
// caller owns the chain, which may be cyclic or arbitrarily long: past this
// depth the value is refused rather than followed.
constexpr int kMaxVariantReferenceDepth = 8;

// Strips VT_BYREF, then takes the value either from the variant or through its pointer. False
// means a null reference, a reference to VT_EMPTY, a direct VT_VARIANT or too deep a chain; an
// unknown type returns true with kind Other. VariantChangeType answers DISP_E_BADVARTYPE in both
// cases.
bool readPlain(const VARIANT* v, Plain* p, int depth = 0)
{
    VARTYPE vt = v->vt;
    bool ref = (vt & VT_BYREF) != 0;
    vt &= VARTYPE(~VT_BYREF);
    if (ref && !v->byref)
        return false;
    p->vt = vt;
    switch (vt) {
    case VT_EMPTY:
        if (ref)
            return false;
        p->kind = Plain::Empty;
        return true;
    case VT_I2:
        p->kind = Plain::Integer;
        p->i = ref ? *v->piVal : v->iVal;
        return true;
    case VT_I4:
        p->kind = Plain::Integer;
        p->i = ref ? *v->plVal : v->lVal;
        return true;
    case VT_UI1:
        p->kind = Plain::Integer;
        p->i = ref ? *v->pbVal : v->bVal;
        return true;
    case VT_R4:
        p->kind = Plain::Real;
        p->r = ref ? *v->pfltVal : v->fltVal;
        return true;
    case VT_R8:
        p->kind = Plain::Real;
        p->r = ref ? *v->pdblVal : v->dblVal;
        return true;
    case VT_BOOL:
        p->kind = Plain::Bool;
        p->b = (ref ? *v->pboolVal : v->boolVal) != VARIANT_FALSE;
        return true;
    case VT_BSTR:
        p->kind = Plain::Text;
        p->text = ref ? *v->pbstrVal : v->bstrVal;
        return true;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        p->kind = Plain::Interface;
        p->unk = ref ? *v->ppunkVal : v->punkVal;
        return true;
    case VT_VARIANT:
        // Counting starts at 0, so eight nested references are followed and a ninth is refused,
        // which also ends a variant that refers to itself.
        if (!ref || depth >= kMaxVariantReferenceDepth)
            return false;
        return readPlain(v->pvarVal, p, depth + 1);
    default:
        p->kind = Plain::Other;
        return true;
    }
}

// Rounds a real to an integer as automation does: to nearest, ties to even.
bool realToInteger(double r, long long* out)
{
    // The limits lie just inside the range of long long, about 9.22e18, so the cast below is
    // defined. Infinities fail them too; NaN needs its own test because it compares false with
    // everything. In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    if (std::isnan(r) || r > 9.2e18 || r < -9.2e18)
        return false;
    *out = (long long)std::nearbyint(r);
    return true;
}

// Parses decimal text (spaces around allowed) as a number.
bool textToReal(BSTR text, double* out)
{
    std::string s = platform::utf8FromBstr(text);
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    // Empty or blank text is not a number, so converting it fails instead of giving 0.
    if (b == std::string::npos)
        return false;
    s = s.substr(b, e - b + 1);
    char* end = nullptr;
    // strtod sets errno on a range error but does not reset it on success, so a stale ERANGE would
    // reject good input.
    errno = 0;
    double r = std::strtod(s.c_str(), &end);
    // The whole trimmed text must be consumed: "12" passes, "12 px" stops at the space and is
    // refused, and so is "1e999" for its range.
    if (end == s.c_str() || *end != 0 || errno == ERANGE)
        return false;
    *out = r;
    return true;
}

}  // namespace

// Source and destination may be the same variant: everything needed is copied into a local result
// before the destination is cleared. wFlags matters only when a boolean becomes text.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    Plain p;
    if (!readPlain(pvarSrc, &p))
        return DISP_E_BADVARTYPE;
    if (p.kind == Plain::Other)
        return DISP_E_BADVARTYPE;

    VARIANT out;
    VariantInit(&out);
    out.vt = vt;

    // Every source as an integer, a real or a boolean, as the target needs.
    auto asReal = [&](double* r) -> HRESULT {
        switch (p.kind) {
        case Plain::Empty:
            *r = 0;
            return S_OK;
        case Plain::Integer:
            *r = double(p.i);
            return S_OK;
        case Plain::Real:
            *r = p.r;
            return S_OK;
        case Plain::Bool:
            *r = p.b ? -1 : 0;
            return S_OK;
        case Plain::Text: {
            std::string s = platform::utf8FromBstr(p.text);
            // Yields -1, the number used for a true boolean as well, so "True" converted to VT_I2
            // gives -1. Only these three spellings match; other words go on to the number parser
            // and fail there.
            if (s == "True" || s == "true" || s == "TRUE") {
                *r = -1;
                return S_OK;
            }
            if (s == "False" || s == "false" || s == "FALSE") {
                *r = 0;
                return S_OK;
            }
            return textToReal(p.text, r) ? S_OK : DISP_E_TYPEMISMATCH;
        }
        default:
            return DISP_E_TYPEMISMATCH;
        }
    };
    // Integers skip the detour through double. Other kinds are rounded before the range check:
    // 32767.5 becomes 32768 and overflows VT_I2, while 32767.4 becomes 32767 and fits.
    auto asInteger = [&](long long lo, long long hi, long long* i) -> HRESULT {
        if (p.kind == Plain::Integer) {
            *i = p.i;
        } else {
            double r;
            HRESULT hr = asReal(&r);
            if (FAILED(hr))
                return hr;
            if (!realToInteger(r, i))
                return DISP_E_OVERFLOW;
        }
        return (*i < lo || *i > hi) ? DISP_E_OVERFLOW : S_OK;
    };

    long long i = 0;
    double r = 0;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_EMPTY:
        break;
    case VT_I2:
        hr = asInteger(SHRT_MIN, SHRT_MAX, &i);
        // On failure the value stored here is dropped, since hr is tested before the result
        // reaches the destination.
        out.iVal = SHORT(i);
        break;
    case VT_I4:
        hr = asInteger(INT32_MIN, INT32_MAX, &i);
        out.lVal = LONG(i);
        break;
    case VT_UI1:
        hr = asInteger(0, 255, &i);
        out.bVal = BYTE(i);
        break;
    case VT_R4:
        hr = asReal(&r);
        out.fltVal = float(r);
        break;
    case VT_R8:
        hr = asReal(&r);
        out.dblVal = r;
        break;
    case VT_BOOL:
        hr = asReal(&r);
        // Compared without rounding, so 0.4 is true although it would convert to the integer 0.
        out.boolVal = r != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR: {
        std::string s;
        switch (p.kind) {
        case Plain::Empty:
            break;
        case Plain::Integer:
            s = std::to_string(p.i);
            break;
        case Plain::Real:
            // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as "0.3".
            s = QString::number(p.r, 'g', 15).toStdString();
            break;
        case Plain::Bool:
            if (wFlags & VARIANT_ALPHABOOL)
                s = p.b ? "True" : "False";
            else
                s = p.b ? "-1" : "0";
            break;
        case Plain::Text:
            // Copies by stored length, so embedded nulls survive. A null source string becomes an
            // allocated empty one.
            out.bstrVal = SysAllocStringLen(p.text, SysStringLen(p.text));
            if (!out.bstrVal)
                out.bstrVal = SysAllocStringLen(nullptr, 0);
            break;
        default:
            hr = DISP_E_TYPEMISMATCH;
            break;
        }
        // Text has already been copied above. An empty variant arrives with an empty s and becomes
        // a zero-length string.
        if (SUCCEEDED(hr) && p.kind != Plain::Text)
            out.bstrVal = platform::bstrFromUtf8(s.c_str());
        break;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // The types must match exactly, since no QueryInterface is made to get from one interface
        // to the other. A null pointer of the right type converts successfully.
        if (p.kind != Plain::Interface || p.vt != vt) {
            hr = DISP_E_TYPEMISMATCH;
            break;
        }
        out.punkVal = p.unk;
        // The result becomes an owner of its own, to be balanced by a later VariantClear.
        if (out.punkVal)
            out.punkVal->AddRef();
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr))
        return hr;
    // From here on nothing can fail; ownership of the string or reference in out passes to the
    // destination with the plain assignment.
    VariantClear(pvargDest);
    *pvargDest = out;
    return S_OK;
}

// ---- platform helpers ----

namespace platform {

// len counts UTF-8 bytes, not characters; a negative value means the text is null-terminated. The
// caller frees the result with SysFreeString.
BSTR bstrFromUtf8(const char* text, int len)
{
    if (!text)
        return SysAllocStringLen(nullptr, 0);
    QString s = QString::fromUtf8(text, len < 0 ? qsizetype(std::strlen(text)) : qsizetype(len));
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.utf16()), UINT(s.size()));
}

std::string utf8FromBstr(BSTR bstr)
{
    // Null and empty strings both come back as an empty std::string, so callers can't tell them
    // apart.
    if (!bstr)
        return std::string();
    return QString::fromUtf16(bstr, qsizetype(SysStringLen(bstr))).toStdString();
}

std::string guidText(REFGUID guid)
{
    char buf[40];
    StringFromGUID2(guid, buf, int(sizeof buf));
    return buf;
}

std::string hresultText(HRESULT hr)
{
    struct Entry {
        HRESULT hr;
        const char* text;
    };
    static const Entry table[] = {
        {S_OK, "The operation completed successfully."},
        {E_NOTIMPL, "Not implemented."},
        {E_NOINTERFACE, "No such interface supported."},
        {E_POINTER, "Invalid pointer."},
        {E_ABORT, "Operation aborted."},
        {E_FAIL, "Unspecified error."},
        {E_UNEXPECTED, "Catastrophic failure."},
        {E_ACCESSDENIED, "Access is denied."},
        {E_HANDLE, "The handle is invalid."},
        {E_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
        {E_INVALIDARG, "The parameter is incorrect."},
        {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
        {DISP_E_MEMBERNOTFOUND, "Member not found."},
        {DISP_E_PARAMNOTFOUND, "Parameter not found."},
        {DISP_E_TYPEMISMATCH, "Type mismatch."},
        {DISP_E_UNKNOWNNAME, "Unknown name."},
        {DISP_E_NONAMEDARGS, "No named arguments."},
        {DISP_E_BADVARTYPE, "Bad variable type."},
        {DISP_E_EXCEPTION, "Exception occurred."},
        {DISP_E_OVERFLOW, "Out of present range."},
        {DISP_E_BADINDEX, "Invalid index."},
        {DISP_E_UNKNOWNLCID, "Unknown language."},
        {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
        {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional."},
        {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class."},
        {REGDB_E_CLASSNOTREG, "Class not registered."},
        {CO_E_NOTINITIALIZED, "The control container has not been enabled."},
        {CO_E_CLASSSTRING, "Invalid class string."},
    };
    // Codes missing from the table fall through to their hexadecimal value, with -1 shown as
    // "Error 0xFFFFFFFF."
    for (const Entry& e : table)
        if (e.hr == hr)
            return e.text;
    char buf[32];
    std::snprintf(buf, sizeof buf, "Error 0x%08X.", unsigned(uint32_t(hr)));
    return buf;
}

// ---- DispatchObject ----

HRESULT DispatchObject::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    // Both ids return the same pointer, as COM identity requires for IUnknown. The added reference
    // belongs to the caller, who must release it.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *ppvObject = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef()
{
    return ++refs_;
}

ULONG DispatchObject::Release()
{
    // The count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

// ---- argument helpers ----

HRESULT checkDispParams(const DISPPARAMS* params, WORD wFlags, UINT argCount)
{
    // A null params stands for a call without arguments, which succeeds when argCount is 0 and the
    // call is no property put.
    static DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;
    bool put = (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // For a property put, argCount must include the new value: setting a plain property means 1.
    // The count is tested first, so a wrong one is reported ahead of any problem with named
    // arguments.
    if (params->cArgs != argCount)
        return DISP_E_BADPARAMCOUNT;
    if (params->cArgs > 0 && !params->rgvarg)
        return E_INVALIDARG;
    if (put) {
        // A put must name exactly one argument, the new value, by DISPID_PROPERTYPUT; other calls
        // may name none.
        if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
    } else if (params->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    return S_OK;
}

HRESULT dispArgument(const DISPPARAMS* params, UINT index, VARTYPE vt, VARIANT* out, UINT* puArgErr)
{
    if (!params || index >= params->cArgs || !params->rgvarg)
        return DISP_E_PARAMNOTFOUND;
    // Automation passes arguments last to first. With three arguments, index 0 is at rgvarg[2] and
    // index 2 at rgvarg[0].
    UINT pos = params->cArgs - 1 - index;
    // On success this releases what out held, so out must be an initialised variant; afterwards
    // the caller owns its content and has to clear it. On failure out is unchanged.
    HRESULT hr = VariantChangeType(out, &params->rgvarg[pos], 0, vt);
    if (FAILED(hr)) {
        // Reports the position in rgvarg, not the caller's index, as IDispatch::Invoke defines it.
        if (puArgErr)
            *puArgErr = pos;
        if (hr == DISP_E_BADVARTYPE)
            hr = DISP_E_TYPEMISMATCH;
    }
    return hr;
}

HRESULT setDispatchException(EXCEPINFO* excepInfo, const std::string& source, const std::string& description,
                             SCODE scode)
{
    // The old content is overwritten without being freed, so it must not own strings. The two new
    // strings pass to whoever receives the structure.
    if (excepInfo) {
        std::memset(excepInfo, 0, sizeof *excepInfo);
        excepInfo->bstrSource = bstrFromUtf8(source.c_str());
        excepInfo->bstrDescription = bstrFromUtf8(description.c_str());
        excepInfo->scode = scode;
    }
    // The same code is returned even without a structure to fill; the specific error travels only
    // in scode.
    return DISP_E_EXCEPTION;
}

}  // namespace platform
