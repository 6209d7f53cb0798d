// Automation values: GUID text, BSTR, VARIANT copy/clear/conversion, and the
// helpers that dispatch objects use for reference counting and arguments.
#include "ole_fake_dispatch.h"
#include "oleauto.h"
#include "variants.h"

#include <gtest/gtest.h>

#include <cstring>

using oletest::FakeDispatch;

namespace {

// Written in upper case because the formatted text is compared with it exactly.
const char* const kCaptureClsid = "{25B6AD70-DD2A-4DCE-ACF4-8D837AB2A939}";

TEST(OleGuid, ParsesAndFormatsTheBracedForm)
{
    CLSID id;
    ASSERT_EQ(CLSIDFromString(kCaptureClsid, &id), S_OK);
    EXPECT_EQ(id.Data1, 0x25B6AD70u);
    EXPECT_EQ(id.Data2, 0xDD2A);
    EXPECT_EQ(id.Data3, 0x4DCE);
    // The last two groups of the text are single bytes in reading order, while the first three are
    // integers. That is why AC F4 and 8D to 39 are compared as memory.
    const BYTE tail[8] = {0xAC, 0xF4, 0x8D, 0x83, 0x7A, 0xB2, 0xA9, 0x39};
    EXPECT_EQ(std::memcmp(id.Data4, tail, 8), 0);

    // The text has 38 characters with its braces, so 39 leaves room for the terminator, which the
    // returned count includes.
    char buf[39];
    EXPECT_EQ(StringFromGUID2(id, buf, 39), 39);
    EXPECT_STREQ(buf, kCaptureClsid);
    EXPECT_EQ(StringFromGUID2(id, buf, 38), 0) << "a buffer without room for the terminator";

    CLSID lower;
    ASSERT_EQ(CLSIDFromString("{25b6ad70-dd2a-4dce-acf4-8d837ab2a939}", &lower), S_OK);
    EXPECT_TRUE(IsEqualCLSID(lower, id));
    // Shows that the comparison can also say no; otherwise one that answers yes to everything
    // would pass above.
    EXPECT_FALSE(IsEqualGUID(IID_IUnknown, IID_IDispatch));
}

TEST(OleGuid, RejectsMalformedText)
{
    const char* bad[] = {
        "25B6AD70-DD2A-4DCE-ACF4-8D837AB2A939",     // no braces
        "{25B6AD70-DD2A-4DCE-ACF4-8D837AB2A93}",    // one digit short
        "{25B6AD70-DD2A-4DCE-ACF4-8D837AB2A9390}",  // one digit too many
        "{25B6AD70-DD2A-4DCE-ACF48D837AB2A939X}",   // dash missing
        "{25B6AD7G-DD2A-4DCE-ACF4-8D837AB2A939}",   // not hex
        "{25B6AD70-DD2A-4DCE-ACF4-8D837AB2A939",    // closing brace missing
        "",
    };
    for (const char* text : bad) {
        // Starts as a real id, so that finding GUID_NULL afterwards proves the failed parse
        // cleared the output.
        CLSID id = IID_IDispatch;
        EXPECT_EQ(CLSIDFromString(text, &id), CO_E_CLASSSTRING) << text;
        EXPECT_TRUE(IsEqualGUID(id, GUID_NULL)) << text;
    }
    CLSID id;
    EXPECT_EQ(CLSIDFromString(nullptr, &id), CO_E_CLASSSTRING);
}

TEST(OleBstr, RoundTripsUtf8AndCountsUtf16Units)
{
    // "Mikrofon – Größe ♪ 𝄞": the clef is one character of two UTF-16 units.
    const char* text = "Mikrofon \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F"
                       "e \xE2\x99\xAA \xF0\x9D\x84\x9E";
    // The literal above is broken before its "e" because a hex escape would otherwise take that
    // letter as another digit.
    BSTR b = platform::bstrFromUtf8(text);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 21u);
    // 21 units of two bytes each; the terminator is in neither count.
    EXPECT_EQ(SysStringByteLen(b), 42u);
    EXPECT_EQ(b[21], 0) << "terminated";
    EXPECT_EQ(platform::utf8FromBstr(b), text);

    // SysAllocString measures its source up to the first zero unit, which works here since the
    // text has none inside.
    BSTR copy = SysAllocString(b);
    EXPECT_EQ(SysStringLen(copy), 21u);
    EXPECT_EQ(platform::utf8FromBstr(copy), text);
    SysFreeString(copy);
    SysFreeString(b);
}

TEST(OleBstr, KeepsEmbeddedNullsAndHandlesNull)
{
    // The array has no terminator, so the length 3 must be passed; the zero in the middle is data.
    const OLECHAR raw[] = {u'a', 0, u'b'};
    BSTR b = SysAllocStringLen(raw, 3);
    EXPECT_EQ(SysStringLen(b), 3u);
    // The expected string needs its explicit length too, or it would end after "a".
    EXPECT_EQ(platform::utf8FromBstr(b), std::string("a\0b", 3));
    SysFreeString(b);

    // Without a source the requested units are allocated anyway, to be filled in later.
    BSTR zeros = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(SysStringLen(zeros), 2u);
    EXPECT_EQ(zeros[0], 0);
    SysFreeString(zeros);

    // A null BSTR stands for an empty string: its length is 0 and its text is "".
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(platform::utf8FromBstr(nullptr), "");
    SysFreeString(nullptr);  // accepted
}

TEST(OleVariant, ClearReleasesTheInterfaceAndCopyAddsAReference)
{
    auto* fake = new FakeDispatch;
    // Taken after the fake was created, so the object's end shows as one less.
    int live = FakeDispatch::liveCount();
    VARIANT a, b;
    // VariantCopy clears its destination first and reads the type to do so, hence both variants
    // must be initialized before use.
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_DISPATCH;
    a.pdispVal = fake;  // a holds the creation reference

    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_EQ(b.pdispVal, fake);
    EXPECT_EQ(fake->refs(), 2u);

    // Clearing gives up one reference and resets the type, so a later clear of the same variant
    // would do nothing.
    VariantClear(&a);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(fake->refs(), 1u);
    VariantClear(&b);
    EXPECT_EQ(FakeDispatch::liveCount(), live - 1) << "the last clear deletes the object";
}

TEST(OleVariant, CopyDuplicatesStringsAndReplacesTheDestination)
{
    VARIANT src, dst;
    VariantInit(&src);
    VariantInit(&dst);
    src.vt = VT_BSTR;
    src.bstrVal = platform::bstrFromUtf8("first");
    dst.vt = VT_BSTR;
    dst.bstrVal = platform::bstrFromUtf8("old");  // freed by the copy

    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    // Two separate allocations: with a shared pointer, clearing src would leave dst with freed
    // memory.
    EXPECT_NE(dst.bstrVal, src.bstrVal);
    VariantClear(&src);
    EXPECT_EQ(platform::utf8FromBstr(dst.bstrVal), "first") << "the copy outlives its source";
    VariantClear(&dst);
}

// One row of the conversion table. make builds the source variant afresh and the test clears it
// afterwards; number and text are compared just when hr is a success code.
struct ConversionCase {
    const char* name;
    VARIANT (*make)();
    VARTYPE to;
    HRESULT hr;
    long long number;  // I2/I4/BOOL result
    const char* text;  // BSTR result
};

using testsupport::i4;
using testsupport::text;

TEST(OleVariant, ChangeTypeConvertsAndChecksRanges)
{
    // Static because a lambda without captures can still name it, and because the variant keeps
    // its address after the lambda has returned.
    static SHORT shortRef = -7;
    // -32768 is the lowest short and passes, while 32768 is one above the highest and overflows.
    // Blanks around a number are accepted, but a trailing letter is not, and empty text is a
    // mismatch rather than 0.
    const ConversionCase cases[] = {
        {"I4 fits I2", [] { return i4(-32768); }, VT_I2, S_OK, -32768, nullptr},
        {"I4 too big for I2", [] { return i4(32768); }, VT_I2, DISP_E_OVERFLOW, 0, nullptr},
        {"text to I4", [] { return text(" 44100 "); }, VT_I4, S_OK, 44100, nullptr},
        {"text not a number", [] { return text("44k"); }, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
        {"empty text", [] { return text(""); }, VT_I2, DISP_E_TYPEMISMATCH, 0, nullptr},
        {"real rounds half to even",
         [] {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_R8;
             // Halfway between 2 and 3. Rounding to even gives 2, where the usual rounding up
             // would give 3.
             v.dblVal = 2.5;
             return v;
         },
         VT_I4, S_OK, 2, nullptr},
        {"bool to I2",
         [] {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_BOOL;
             // True is stored as -1, and that is what the integer conversion yields, not 1.
             v.boolVal = VARIANT_TRUE;
             return v;
         },
         VT_I2, S_OK, -1, nullptr},
        {"I4 to bool", [] { return i4(5); }, VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        {"text True to bool", [] { return text("True"); }, VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        {"I4 to text", [] { return i4(-12); }, VT_BSTR, S_OK, 0, "-12"},
        {"empty to I4",
         [] {
             VARIANT v;
             VariantInit(&v);
             return v;
         },
         VT_I4, S_OK, 0, nullptr},
        {"by reference",
         [] {
             VARIANT v;
             VariantInit(&v);
             // The variant refers to the short and does not own it. The conversion reads through
             // the pointer, and clearing the variant leaves shortRef alone.
             v.vt = VT_I2 | VT_BYREF;
             v.piVal = &shortRef;
             return v;
         },
         VT_I4, S_OK, -7, nullptr},
        {"error type",
         [] {
             VARIANT v;
             VariantInit(&v);
             // A type that cannot be converted at all is reported as a bad type, unlike text whose
             // contents do not fit.
             v.vt = VT_ERROR;
             return v;
         },
         VT_I4, DISP_E_BADVARTYPE, 0, nullptr},
    };
    for (const ConversionCase& c : cases) {
        // Adds the row's name to failure messages, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        VARIANT src = c.make();
        VARIANT dst;
        // Needed before the conversion, and the failure branch relies on it: an untouched
        // destination still reads VT_EMPTY.
        VariantInit(&dst);
        HRESULT hr = VariantChangeType(&dst, &src, 0, c.to);
        EXPECT_EQ(hr, c.hr);
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(dst.vt, c.to);
            // The variant's values share storage, so the member to read is picked by the requested
            // type.
            if (c.to == VT_I2) {
                EXPECT_EQ(dst.iVal, c.number);
            } else if (c.to == VT_I4) {
                EXPECT_EQ(dst.lVal, c.number);
            } else if (c.to == VT_BOOL) {
                EXPECT_EQ(dst.boolVal, c.number);
            } else if (c.to == VT_BSTR) {
                EXPECT_EQ(platform::utf8FromBstr(dst.bstrVal), c.text);
            }
        } else {
            EXPECT_EQ(dst.vt, VT_EMPTY) << "the destination is untouched on failure";
        }
        // Runs for failed rows too, because a text source owns its string in either case.
        VariantClear(&dst);
        VariantClear(&src);
    }
}

TEST(OleVariant, ChangeTypeInPlaceReplacesTheValue)
{
    VARIANT v = text("-3");
    // Source and destination are the same variant, so the old string must survive until it has
    // been read and be freed before -3 takes its place.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I2), S_OK);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, -3);

    VARIANT bad = text("x");
    // A failed conversion in place must keep the original; clearing the destination up front would
    // lose the text.
    EXPECT_EQ(VariantChangeType(&bad, &bad, 0, VT_I2), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad.vt, VT_BSTR);
    EXPECT_EQ(platform::utf8FromBstr(bad.bstrVal), "x");
    VariantClear(&bad);

    auto* fake = new FakeDispatch;
    VARIANT d;
    VariantInit(&d);
    d.vt = VT_DISPATCH;
    d.pdispVal = fake;
    // The fake's object offers no conversion to a number. The count of 1 afterwards shows that the
    // attempt neither kept nor dropped a reference.
    EXPECT_EQ(VariantChangeType(&d, &d, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(fake->refs(), 1u);
    VariantClear(&d);
}

TEST(OleDispatchObject, CountsReferencesAndAnswersItsInterfaces)
{
    auto* fake = new FakeDispatch;
    int live = FakeDispatch::liveCount();
    void* p = nullptr;
    ASSERT_EQ(fake->QueryInterface(IID_IDispatch, &p), S_OK);
    EXPECT_EQ(p, static_cast<IDispatch*>(fake));
    ASSERT_EQ(fake->QueryInterface(IID_IUnknown, &p), S_OK);
    // The creation reference plus one from each successful QueryInterface. Both calls wrote to p,
    // so the references are given back through fake.
    EXPECT_EQ(fake->refs(), 3u);
    GUID other = IID_IDispatch;
    // One flipped bit makes an id that differs from the supported one but is close to it, so a
    // partial comparison would be caught.
    other.Data1 ^= 1;
    EXPECT_EQ(fake->QueryInterface(other, &p), E_NOINTERFACE);
    // p still held the previous interface, so null here means the refused request overwrote it.
    EXPECT_EQ(p, nullptr);

    EXPECT_EQ(fake->Release(), 2u);
    EXPECT_EQ(fake->Release(), 1u);
    // With one reference left the object still exists; the Release below takes the count to 0 and
    // deletes it.
    EXPECT_EQ(FakeDispatch::liveCount(), live);
    EXPECT_EQ(fake->Release(), 0u);
    EXPECT_EQ(FakeDispatch::liveCount(), live - 1);
}

TEST(OleDispatchHelpers, ReadArgumentsInCallOrderAndCheckTheShape)
{
    // A call f(7, "x"): rgvarg holds the last argument first.
    VARIANT args[2];
    args[0] = text("x");
    args[1] = i4(7);
    // Two arguments and no named ones, which is the form of a method call.
    DISPPARAMS dp = {args, nullptr, 2, 0};
    EXPECT_EQ(platform::checkDispParams(&dp, DISPATCH_METHOD, 2), S_OK);
    EXPECT_EQ(platform::checkDispParams(&dp, DISPATCH_METHOD, 1), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(platform::checkDispParams(&dp, DISPATCH_PROPERTYPUT, 2), DISP_E_PARAMNOTFOUND)
        << "a put must name its value";

    VARIANT out;
    VariantInit(&out);
    // The index counts in call order: argument 0 of two is read from rgvarg[1], the 7.
    ASSERT_EQ(platform::dispArgument(&dp, 0, VT_I2, &out, nullptr), S_OK);
    EXPECT_EQ(out.iVal, 7);
    // Starts at a value that is no valid position here, so the 0 found below must have been
    // written by the call.
    UINT argErr = 99;
    EXPECT_EQ(platform::dispArgument(&dp, 1, VT_I2, &out, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u) << "rgvarg position of the second argument";
    // Just two arguments exist, so index 2 is past the end and counts as missing.
    EXPECT_EQ(platform::dispArgument(&dp, 2, VT_I2, &out, nullptr), DISP_E_PARAMNOTFOUND);

    DISPID named = DISPID_PROPERTYPUT;
    // A property put of the value 7: one argument, which carries the special name. The same block
    // is refused as a method call, where names are not allowed.
    DISPPARAMS put = {&args[1], &named, 1, 1};
    EXPECT_EQ(platform::checkDispParams(&put, DISPATCH_PROPERTYPUT, 1), S_OK);
    EXPECT_EQ(platform::checkDispParams(&put, DISPATCH_METHOD, 1), DISP_E_NONAMEDARGS);
    // A property read may come with no parameter block at all, which is treated as zero arguments.
    EXPECT_EQ(platform::checkDispParams(nullptr, DISPATCH_PROPERTYGET, 0), S_OK);
    // Just the text argument owns memory; the other one is a plain integer.
    VariantClear(&args[0]);

    EXCEPINFO ei;
    EXPECT_EQ(platform::setDispatchException(&ei, "src", "what and why"), DISP_E_EXCEPTION);
    EXPECT_EQ(platform::utf8FromBstr(ei.bstrDescription), "what and why");
    EXPECT_EQ(platform::utf8FromBstr(ei.bstrSource), "src");
    EXPECT_EQ(ei.scode, E_FAIL);
    EXPECT_EQ(ei.wCode, 0);
    // The strings in the EXCEPINFO belong to whoever receives it, here the test.
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrSource);
}

TEST(OleHresult, TextNamesKnownCodesAndShowsOthersInHex)
{
    EXPECT_EQ(platform::hresultText(DISP_E_TYPEMISMATCH), "Type mismatch.");
    EXPECT_EQ(platform::hresultText(REGDB_E_CLASSNOTREG), "Class not registered.");
    // An unknown code is shown as eight upper-case hex digits. The cast is there because the
    // constant is beyond the positive range of a 32-bit signed HRESULT.
    EXPECT_EQ(platform::hresultText((HRESULT)0x8123ABCD), "Error 0x8123ABCD.");
}

}  // namespace
