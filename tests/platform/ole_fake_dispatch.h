// A dispatch object for the automation tests that records every call (member,
// kind, argument types and values) and answers from a script: a result
// variant or a failure per member.
#pragma once

#include "oleauto.h"

#include <map>
#include <string>
#include <vector>

namespace oletest {

struct RecordedArg {
    // Tells which of the fields below holds the value. For a type that Invoke does not handle,
    // just this field is set.
    VARTYPE vt = VT_EMPTY;
    long long number = 0;  // I2, I4, BOOL
    std::string text;      // BSTR
    // Borrowed: recorded without AddRef, so it is fit for comparing with a known object but does
    // not keep that object alive.
    IDispatch* dispatch = nullptr;
};

struct RecordedCall {
    DISPID id = 0;
    WORD flags = 0;
    std::vector<RecordedArg> args;  // in call order (first argument first)
    std::vector<DISPID> named;
};

struct Answer {
    // The struct has no destructor, so ~FakeDispatch clears this variant. A plain copy of an
    // Answer would share the same string or interface.
    VARIANT result{};  // owned; VT_EMPTY for none
    HRESULT hr = S_OK;
    std::string description;  // with DISP_E_EXCEPTION
    std::string source;
};

class FakeDispatch : public platform::DispatchObject {
public:
    // Counts live fakes so that tests see the last Release delete them.
    static int& liveCount()
    {
        // One counter for the whole process, so tests compare it with a value saved earlier.
        static int n = 0;
        return n;
    }
    FakeDispatch() { ++liveCount(); }

    std::vector<RecordedCall> calls;
    std::map<DISPID, Answer> answers;

    ULONG refs()
    {
        // Release returns the count that remains, so the pair reads it without changing it: with
        // one reference it goes to 2 and back to 1. Adding first keeps the probe from deleting the
        // object.
        AddRef();
        return Release();
    }

    void answerI2(DISPID id, short v)
    {
        Answer& a = answers[id];
        a.result.vt = VT_I2;
        a.result.iVal = v;
    }
    void answerText(DISPID id, const char* text)
    {
        Answer& a = answers[id];
        // A member may be scripted twice; the earlier string or interface has to go before the
        // union is overwritten.
        VariantClear(&a.result);
        a.result.vt = VT_BSTR;
        a.result.bstrVal = platform::bstrFromUtf8(text);
    }
    void answerDispatch(DISPID id, IDispatch* d)  // takes the reference
    {
        Answer& a = answers[id];
        VariantClear(&a.result);
        a.result.vt = VT_DISPATCH;
        // Stored without AddRef: the caller's reference now belongs to the answer and is released
        // when the answer is replaced by text or an interface, or when the fake dies.
        a.result.pdispVal = d;
    }
    void answerFailure(DISPID id, HRESULT hr, const char* description = "", const char* source = "")
    {
        Answer& a = answers[id];
        a.hr = hr;
        a.description = description;
        a.source = source;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT*) override
    {
        RecordedCall call;
        call.id = id;
        call.flags = flags;
        if (params) {
            for (UINT i = 0; i < params->cArgs; ++i) {
                // Automation passes arguments last first. With five arguments, i = 0 reads
                // rgvarg[4], which is the first one of the call.
                const VARIANT& v = params->rgvarg[params->cArgs - 1 - i];
                RecordedArg a;
                a.vt = v.vt;
                switch (v.vt) {
                case VT_I2:
                    a.number = v.iVal;
                    break;
                case VT_I4:
                    a.number = v.lVal;
                    break;
                case VT_BOOL:
                    a.number = v.boolVal;
                    break;
                case VT_BSTR:
                    a.text = platform::utf8FromBstr(v.bstrVal);
                    break;
                case VT_DISPATCH:
                    a.dispatch = v.pdispVal;
                    break;
                default:
                    break;
                }
                call.args.push_back(a);
            }
            for (UINT i = 0; i < params->cNamedArgs; ++i)
                call.named.push_back(params->rgdispidNamedArgs[i]);
        }
        // Recorded before the answer is looked up, so failing and unscripted calls appear in the
        // list as well.
        calls.push_back(call);
        auto it = answers.find(id);
        // A member without a script succeeds and leaves the result as the caller set it, which
        // suits property puts.
        if (it == answers.end())
            return S_OK;
        const Answer& a = it->second;
        if (a.hr == DISP_E_EXCEPTION)
            return platform::setDispatchException(excep, a.source, a.description);
        if (FAILED(a.hr))
            return a.hr;
        // A caller that wants no result passes null. Copying gives the caller its own string or
        // reference, so the same answer can be delivered again.
        if (result)
            VariantCopy(result, &a.result);
        return S_OK;
    }

protected:
    // Protected, so tests cannot delete a fake or put one on the stack; it ends with its last
    // Release.
    ~FakeDispatch() override
    {
        for (auto& [id, a] : answers)
            VariantClear(&a.result);
        --liveCount();
    }
};

}  // namespace oletest
