#include "fake_capture.h"

#include "afxwin.h"
#include "afxdisp.h"
#include "audio_capture.h"

namespace {

std::string argumentText(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I2:
        return "I2 " + std::to_string(v.iVal);
    case VT_I4:
        return "I4 " + std::to_string(v.lVal);
    case VT_BSTR:
        return "BSTR " + platform::utf8FromBstr(v.bstrVal);
    case VT_BOOL:
        return std::string("BOOL ") + (v.boolVal ? "true" : "false");
    default:
        return "VT" + std::to_string(v.vt);
    }
}

class FakeList : public platform::DispatchObject {
public:
    FakeList(FakeCapture* owner, std::string name, std::vector<std::string> items, DISPID itemId)
        : m_owner(owner), m_name(std::move(name)), m_items(std::move(items)), m_itemId(itemId)
    {
        m_owner->listsHeld++;
    }
    ~FakeList() override
    {
        m_owner->listsHeld--;
        m_owner->calls.push_back(m_name + " release");
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        if (id == 1 && flags == DISPATCH_PROPERTYGET) {
            m_owner->calls.push_back(m_name + " count");
            if (result) {
                result->vt = VT_I2;
                result->iVal = (SHORT)m_items.size();
            }
            return S_OK;
        }
        if (id == m_itemId && (flags & DISPATCH_METHOD)) {
            VARIANT index;
            VariantInit(&index);
            HRESULT hr = platform::dispArgument(params, 0, VT_I2, &index, argErr);
            if (FAILED(hr))
                return hr;
            m_owner->calls.push_back(m_name + " item " + std::to_string(index.iVal));
            if (index.iVal < 0 || index.iVal >= (int)m_items.size())
                return platform::setDispatchException(excep, "fake", "index out of range");
            if (result) {
                result->vt = VT_BSTR;
                result->bstrVal = platform::bstrFromUtf8(m_items[index.iVal].c_str());
            }
            return S_OK;
        }
        m_owner->calls.push_back(m_name + " unexpected " + std::to_string(id));
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    FakeCapture* m_owner;
    std::string m_name;
    std::vector<std::string> m_items;
    DISPID m_itemId;
};

class FakeControl : public platform::DispatchObject {
public:
    explicit FakeControl(FakeCapture* owner) : m_owner(owner) { m_owner->controlsAlive++; }
    ~FakeControl() override { m_owner->controlsAlive--; }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT*) override
    {
        std::string line;
        if (flags & DISPATCH_PROPERTYPUT) {
            line = "put " + std::to_string(id);
            if (params && params->cArgs == 1)
                line += " " + argumentText(params->rgvarg[0]);
            else
                line += " (" + std::to_string(params ? params->cArgs : 0) + " arguments)";
        } else if (flags & DISPATCH_PROPERTYGET) {
            line = "get " + std::to_string(id);
        } else {
            line = "call " + std::to_string(id);
            if (params && params->cArgs == 1)
                line += " " + argumentText(params->rgvarg[0]);
            else if (params && params->cArgs != 0)
                line += " (" + std::to_string(params->cArgs) + " arguments)";
        }
        m_owner->calls.push_back(line);

        auto failure = m_owner->failures.find(id);
        if (failure != m_owner->failures.end())
            return platform::setDispatchException(excep, "Fake capture control", failure->second);

        if ((id == 16 || id == 17) && (flags & DISPATCH_METHOD)) {
            const std::vector<std::string>& ids = id == 16 ? m_owner->listedDeviceIds : m_owner->listedPinIds;
            int index = params && params->cArgs == 1 && params->rgvarg[0].vt == VT_I2 ? params->rgvarg[0].iVal : -1;
            if (index < 0 || index >= (int)ids.size())
                return platform::setDispatchException(excep, "Fake capture control",
                                                      "no entry " + std::to_string(index));
            if (result) {
                result->vt = VT_BSTR;
                result->bstrVal = platform::bstrFromUtf8(ids[index].c_str());
            }
            return S_OK;
        }
        if (flags & DISPATCH_PROPERTYGET) {
            FakeList* list = nullptr;
            if (m_owner->listsHeld != 0)
                m_owner->listReadWhileHeld = true;
            if (id == 1) {
                list = new FakeList(m_owner, "devices", m_owner->devices, 3);
                m_owner->listedDeviceIds = m_owner->deviceIds.empty() ? m_owner->devices : m_owner->deviceIds;
            } else if (id == 3) {
                list = new FakeList(m_owner, "pins", m_owner->pins, 3);
                m_owner->listedPinIds = m_owner->pinIds.empty() ? m_owner->pins : m_owner->pinIds;
            } else if (id == 6)
                list = new FakeList(m_owner, "profiles", m_owner->profiles, 4);
            else
                return DISP_E_MEMBERNOTFOUND;
            if (result) {
                result->vt = VT_DISPATCH;
                result->pdispVal = list;
            } else {
                list->Release();
            }
            return S_OK;
        }
        if (id == 15 && result) {
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
        }
        return S_OK;
    }

private:
    FakeCapture* m_owner;
};

}  // namespace

FakeCapture::FakeCapture()
{
    // Registered as the real control is: invisible at run time.
    RegisterControlFactory(
        CAudioCapture::clsid, [this](HWND) -> IDispatch* { return new FakeControl(this); }, OLEMISC_INVISIBLEATRUNTIME);
    AfxEnableControlContainer();
}

FakeCapture::~FakeCapture()
{
    UnregisterControlFactory(CAudioCapture::clsid);
}

std::vector<std::string> FakeCapture::controlCalls() const
{
    std::vector<std::string> result;
    for (const std::string& call : calls) {
        if (call.rfind("put ", 0) == 0 || call.rfind("get ", 0) == 0 || call.rfind("call ", 0) == 0)
            result.push_back(call);
    }
    return result;
}

std::vector<std::string> FakeCapture::callsFrom(const std::string& prefix) const
{
    for (size_t i = 0; i < calls.size(); i++) {
        if (calls[i].rfind(prefix, 0) == 0)
            return std::vector<std::string>(calls.begin() + i, calls.end());
    }
    return {};
}
