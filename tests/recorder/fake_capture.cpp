/*
 * Serves scripted answers to dispatch calls while logging them. The registered factory makes a
 * FakeControl for the container; its Invoke logs the call, applies any scripted failure, then
 * answers, handing out a FakeList for each list property. Controls and lists write to the log and
 * counters of one FakeCapture through a plain pointer, so it must outlive them all. A device or
 * pin list has to be read before its ids can be asked for.
 */
#include "fake_capture.h"

#include "afxwin.h"
#include "afxdisp.h"
#include "audio_capture.h"

namespace {

class FakeList : public platform::DispatchObject {
public:
    // The items are taken by value, so a list already handed out keeps its entries when the test
    // changes the owner's vectors.
    FakeList(FakeCapture* owner, On list, std::vector<std::string> items, DISPID itemId)
        : m_owner(owner), m_list(list), m_items(std::move(items)), m_itemId(itemId)
    {
        m_owner->listsHeld++;
    }
    // Runs when the last reference goes, which puts the release into the same log as the calls and
    // shows its order among them.
    ~FakeList() override
    {
        m_owner->listsHeld--;
        m_owner->calls.push_back({m_list, Call::Release});
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        // Logged before any check, so calls that go on to fail are in the record too.
        m_owner->calls.push_back({m_list, Call::KindOf(flags), id, ArgFrom(params)});
        if (id == DISPID_LIST_COUNT && flags == DISPATCH_PROPERTYGET) {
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
            // Valid indexes run from 0 to size - 1: with one entry, 0 succeeds and 1 raises the
            // exception. An empty list rejects every index.
            if (index.iVal < 0 || index.iVal >= (int)m_items.size())
                return platform::setDispatchException(excep, "fake", "index out of range");
            if (result) {
                result->vt = VT_BSTR;
                result->bstrVal = platform::bstrFromUtf8(m_items[index.iVal].c_str());
            }
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    FakeCapture* m_owner;
    On m_list;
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
        m_owner->calls.push_back({Call::KindOf(flags), id, ArgFrom(params)});

        auto failure = m_owner->failures.find(id);
        // Matched by id alone, so a scripted failure hits gets, puts and method calls alike. It
        // returns before a list is made or the listed ids change.
        if (failure != m_owner->failures.end())
            return platform::setDispatchException(excep, "Fake capture control", failure->second);

        if ((id == DISPID_DEVICE_ID || id == DISPID_PIN_ID) && (flags & DISPATCH_METHOD)) {
            const std::vector<std::string>& ids =
                id == DISPID_DEVICE_ID ? m_owner->listedDeviceIds : m_owner->listedPinIds;
            // No conversion is tried: anything but a single VT_I2 becomes -1 and ends in the "no
            // entry -1" exception.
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
            // Must come before the new FakeList below, whose constructor raises listsHeld; checked
            // afterwards, every list read would count as overlapping.
            if (m_owner->listsHeld != 0)
                m_owner->listReadWhileHeld = true;
            if (id == DISPID_DEVICE_LIST) {
                list = new FakeList(m_owner, On::Devices, m_owner->devices, DISPID_LIST_ITEM);
                // A snapshot, so the ids keep matching the list the caller last read even if the
                // test changes the devices later. With deviceIds empty, index 0 of the default
                // list yields "Microphone".
                m_owner->listedDeviceIds = m_owner->deviceIds.empty() ? m_owner->devices : m_owner->deviceIds;
            } else if (id == DISPID_PIN_LIST) {
                list = new FakeList(m_owner, On::Pins, m_owner->pins, DISPID_LIST_ITEM);
                m_owner->listedPinIds = m_owner->pinIds.empty() ? m_owner->pins : m_owner->pinIds;
            } else if (id == DISPID_WMA_PROFILE_LIST)
                list = new FakeList(m_owner, On::Profiles, m_owner->profiles, DISPID_PROFILE_LIST_ITEM);
            else
                return DISP_E_MEMBERNOTFOUND;
            if (result) {
                result->vt = VT_DISPATCH;
                result->pdispVal = list;
            } else {
                // With nowhere to put the list, its first reference is dropped here, which also
                // logs a Release; otherwise that reference passes to the caller.
                list->Release();
            }
            return S_OK;
        }
        // Puts and other methods not handled above simply succeed; only a start reports a value.
        if (id == DISPID_START_CAPTURE && result) {
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
        }
        return S_OK;
    }

private:
    FakeCapture* m_owner;
};

}  // namespace

// The factory captures this, so the object must stay at the same address for as long as it is
// registered.
FakeCapture::FakeCapture()
{
    // Registered as the real control is: invisible at run time.
    RegisterControlFactory(
        CAudioCapture::clsid, [this](HWND) -> IDispatch* { return new FakeControl(this); }, OLEMISC_INVISIBLEATRUNTIME);
    AfxEnableControlContainer();
}

FakeCapture::~FakeCapture()
{
    // Stops the container from making controls that would point to a destroyed object.
    UnregisterControlFactory(CAudioCapture::clsid);
}

Calls FakeCapture::controlCalls() const
{
    Calls result;
    for (const Call& call : calls) {
        if (call.on == On::Control)
            result.push_back(call);
    }
    return result;
}
