// VARIANT values for automation tests: a 2- or 4-byte integer, or a string
// (a BSTR that the receiver or VariantClear frees).
#pragma once

#include "oleauto.h"

namespace testsupport {

inline VARIANT i2(SHORT v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I2;
    x.iVal = v;
    return x;
}

inline VARIANT i4(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

inline VARIANT text(const char* s)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = platform::bstrFromUtf8(s);
    return x;
}

}  // namespace testsupport
