// The dispatch calls a test expects on the capture control and on the name
// lists it hands out, as typed rows named by the control's dispatch ids:
//
//   {Call::Put, DISPID_CHANNELS, I2(2)}
//   {Call::Method, DISPID_START_CAPTURE}
//   {On::Devices, Call::Get, DISPID_LIST_COUNT}
//   {On::Devices, Call::Release}
//
// A sequence of rows is compared with SameCalls (same_calls.h), which on a
// mismatch prints both sequences, one call a line, by name, and marks the
// first difference.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "capture_ids.h"
#include "oleauto.h"

// The object a call was made on: the control itself or one of its lists.
enum class On { Control, Devices, Pins, Profiles };

// The arguments of a call: none, one of a given type and value, or several
// (recorded by their number only).
struct Arg {
    int count = 0;
    VARTYPE vt = VT_EMPTY;
    long long number = 0;  // VT_I2, VT_I4, VT_BOOL
    std::string text;      // VT_BSTR

    friend bool operator==(const Arg& a, const Arg& b)
    {
        return a.count == b.count && a.vt == b.vt && a.number == b.number && a.text == b.text;
    }
};

inline Arg I2(int value)
{
    return {1, VT_I2, value, {}};
}
inline Arg I4(long value)
{
    return {1, VT_I4, value, {}};
}
inline Arg Bstr(std::string value)
{
    return {1, VT_BSTR, 0, std::move(value)};
}
// The argument of a call as it came.
Arg ArgFrom(const DISPPARAMS* params);

struct Call {
    // Release: the last reference to a list object was let go.
    enum Kind { Put, Get, Method, Release };

    // A call on the control.
    Call(Kind kind, DISPID id, Arg arg = {}) : on(On::Control), kind(kind), id(id), arg(std::move(arg)) {}
    // A call on a list; a Release has no id.
    Call(On on, Kind kind, DISPID id = 0, Arg arg = {}) : on(on), kind(kind), id(id), arg(std::move(arg)) {}
    // The call an Invoke with these flags stands for.
    static Kind KindOf(WORD flags);

    On on;
    Kind kind;
    DISPID id;
    Arg arg;

    friend bool operator==(const Call& a, const Call& b)
    {
        return a.on == b.on && a.kind == b.kind && a.id == b.id && a.arg == b.arg;
    }
    friend bool operator!=(const Call& a, const Call& b) { return !(a == b); }
};

using Calls = std::vector<Call>;

// "put DISPID_CHANNELS I2 2", "devices: get DISPID_LIST_COUNT".
std::string Describe(const Call& call);
// How gtest prints a row.
void PrintTo(const Call& call, std::ostream* os);

// Both sequences, one call a line, the call at index first marked.
std::string DescribeMismatch(const Calls& actual, const Calls& expected, size_t first);
// Whether calls holds call somewhere.
bool Contains(const Calls& calls, const Call& call);
