/*
 * Turns dispatch calls into comparable rows and rows into readable text. On the way in, ArgFrom
 * and KindOf reduce the raw parameters and flags of an Invoke to an Arg and a Kind. On the way
 * out, Describe builds one line from the object, the kind, the id's name and the argument, and
 * both PrintTo and DescribeMismatch print through it. Nothing here keeps state between calls.
 */
#include "capture_calls.h"

#include <algorithm>
#include <sstream>

#include "afxdisp.h"

namespace {

// The # operator takes the argument as written, before macro expansion, so the table holds the
// constant's name even where the id is itself a macro.
#define NAMED(id)                                                                                                      \
    {                                                                                                                  \
        id, #id                                                                                                        \
    }

struct NamedId {
    DISPID id;
    const char* name;
};

const NamedId controlIds[] = {
    NAMED(DISPID_DEVICE_LIST),  NAMED(DISPID_DEVICE_INDEX),    NAMED(DISPID_PIN_LIST),
    NAMED(DISPID_PIN_INDEX),    NAMED(DISPID_FILE_NAME),       NAMED(DISPID_WMA_PROFILE_LIST),
    NAMED(DISPID_WMA_PROFILE),  NAMED(DISPID_OUTPUT_FORMAT),   NAMED(DISPID_CHANNELS),
    NAMED(DISPID_SAMPLE_RATE),  NAMED(DISPID_BITS_PER_SAMPLE), NAMED(DISPID_MP3_BITRATE),
    NAMED(DISPID_STOP_CAPTURE), NAMED(DISPID_START_CAPTURE),   NAMED(DISPID_DEVICE_ID),
    NAMED(DISPID_PIN_ID),
};

// Kept apart from the control's ids because a dispatch id has meaning only within its own object,
// and the same number may stand for something else on the control.
const NamedId listIds[] = {
    NAMED(DISPID_LIST_COUNT),
    NAMED(DISPID_LIST_ITEM),
    NAMED(DISPID_PROFILE_LIST_ITEM),
};

#undef NAMED

// The first row with the id wins. An id missing from the table still gives usable text, such as
// "dispatch id 99".
std::string IdName(On on, DISPID id)
{
    const NamedId* first = on == On::Control ? std::begin(controlIds) : std::begin(listIds);
    const NamedId* last = on == On::Control ? std::end(controlIds) : std::end(listIds);
    for (const NamedId* named = first; named != last; named++) {
        if (named->id == id)
            return named->name;
    }
    return "dispatch id " + std::to_string(id);
}

const char* ObjectName(On on)
{
    switch (on) {
    case On::Control:
        return "control";
    case On::Devices:
        return "devices";
    case On::Pins:
        return "pins";
    case On::Profiles:
        return "profiles";
    }
    return "?";
}

// Each non-empty result starts with a space, so it can be appended straight to the id's name and a
// call without arguments ends without a trailing blank.
std::string Describe(const Arg& arg)
{
    if (arg.count == 0)
        return "";
    if (arg.count > 1)
        return " (" + std::to_string(arg.count) + " arguments)";
    switch (arg.vt) {
    case VT_I2:
        return " I2 " + std::to_string(arg.number);
    case VT_I4:
        return " I4 " + std::to_string(arg.number);
    case VT_BOOL:
        return std::string(" BOOL ") + (arg.number ? "true" : "false");
    case VT_BSTR:
        return " BSTR \"" + arg.text + "\"";
    default:
        return " VT " + std::to_string(arg.vt);
    }
}

}  // namespace

Arg ArgFrom(const DISPPARAMS* params)
{
    if (!params || params->cArgs == 0)
        return {};
    // The values are dropped, so two calls with two arguments each compare equal whatever was
    // passed.
    if (params->cArgs > 1)
        return {int(params->cArgs), VT_EMPTY, 0, {}};
    const VARIANT& v = params->rgvarg[0];
    switch (v.vt) {
    case VT_I2:
        return I2(v.iVal);
    case VT_I4:
        return I4(v.lVal);
    case VT_BSTR:
        // The text is copied into the row, which must stay readable after the caller frees its
        // BSTR.
        return Bstr(platform::utf8FromBstr(v.bstrVal));
    case VT_BOOL:
        // VARIANT_TRUE is -1; storing 1 for any non-zero value lets rows compare equal however the
        // caller wrote true.
        return {1, VT_BOOL, v.boolVal ? 1 : 0, {}};
    default:
        return {1, v.vt, 0, {}};
    }
}

// The order of the tests decides combined flags: a late-bound caller may send DISPATCH_METHOD |
// DISPATCH_PROPERTYGET, 1 | 2 = 3, and that counts as Get, not Method.
Call::Kind Call::KindOf(WORD flags)
{
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        return Put;
    if (flags & DISPATCH_PROPERTYGET)
        return Get;
    return Method;
}

std::string Describe(const Call& call)
{
    std::string text = call.on == On::Control ? "" : std::string(ObjectName(call.on)) + ": ";
    if (call.kind == Call::Release)
        return text + "release";
    text += call.kind == Call::Put ? "put " : call.kind == Call::Get ? "get " : "call ";
    return text + IdName(call.on, call.id) + Describe(call.arg);
}

void PrintTo(const Call& call, std::ostream* os)
{
    *os << Describe(call);
}

std::string DescribeMismatch(const Calls& actual, const Calls& expected, size_t first)
{
    std::ostringstream text;
    text << "the calls differ from call " << first << " on (marked >)\n";
    auto list = [&](const char* title, const Calls& calls) {
        text << title << " (" << calls.size() << "):\n";
        for (size_t i = 0; i < calls.size(); i++)
            text << (i == first ? " > " : "   ") << i << "  " << Describe(calls[i]) << "\n";
        // When one sequence is a prefix of the other, the difference lies just past its end. With
        // 3 expected calls, 2 actual ones and first = 2, the expected list marks row 2 and the
        // actual list ends with this line.
        if (first == calls.size())
            text << " > " << first << "  (no more calls)\n";
    };
    list("expected", expected);
    list("actual", actual);
    return text.str();
}

bool Contains(const Calls& calls, const Call& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}
