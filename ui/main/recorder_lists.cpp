// The main window follows the capture control's device lists: when the
// control says that they changed, the Audio Device and Input Pin boxes are
// filled again, keeping the device and the input chosen.
#include "recorder_dlg.h"

#include <vector>

namespace {

// One of the control's device or pin lists: the names, read as the window's
// first fill reads them, and the identity of each entry.
template <class TList>
void ReadEntries(CAudioCapture& capture, TList (CAudioCapture::*pfnGetList)(),
                 CString (CAudioCapture::*pfnGetId)(short), std::vector<CString>& names, std::vector<CString>& ids)
{
    ReadCaptureList(capture, pfnGetList, [&names](const CString& strName) { names.push_back(strName); });
    for (size_t i = 0; i < names.size(); i++)
        ids.push_back((capture.*pfnGetId)((short)i));
}

int IndexOfId(const std::vector<CString>& ids, const CString& strId)
{
    if (strId.IsEmpty())
        return -1;
    for (size_t i = 0; i < ids.size(); i++) {
        if (ids[i] == strId)
            return (int)i;
    }
    return -1;
}

void FillBox(CComboBox& box, const std::vector<CString>& names, int nSelect)
{
    box.ResetContent();
    for (const CString& strName : names)
        box.AddString(strName);
    box.SetCurSel(nSelect);
}

}  // namespace

// The boxes show the lists last read from the control, in its order, so a
// selection stays the control's index of what is shown, which Start sends.
// The chosen device is found again by its identity, wherever it now is; when
// it is gone, the first device, the sound server's default, is shown, and the
// device that went is chosen again once it is back (a recording waits for it
// and goes on from it, so the next Start should too), unless the user chose
// another device or started a recording meanwhile. The Input Pin box then shows the chosen device's
// inputs, keeping the chosen input while the device stays (or the one it had
// when it went). A recording goes on meanwhile: only the settings of the next
// Start change.
//
// A list that cannot be read (the server went away just now, or a recording
// ended and its cause comes first) is shown in the framework's message box,
// and the boxes keep what they show.
void CRecorderDlg::OnDeviceListsChanged()
{
    try {
        CString strDeviceId;
        CString strPinId;
        int nDevice = m_cbDevice.GetCurSel();
        if (nDevice >= 0)
            strDeviceId = m_capture.GetDeviceId((short)nDevice);
        int nPin = m_cbPin.GetCurSel();
        if (nPin >= 0)
            strPinId = m_capture.GetPinId((short)nPin);

        std::vector<CString> devices, deviceIds;
        ReadEntries(m_capture, &CAudioCapture::GetDeviceList, &CAudioCapture::GetDeviceId, devices, deviceIds);
        int nAway = IndexOfId(deviceIds, m_strAwayDeviceId);
        if (nAway >= 0) {
            nDevice = nAway;
            strPinId = m_strAwayPinId;
            m_strAwayDeviceId.Empty();
            m_strAwayPinId.Empty();
        } else {
            nDevice = IndexOfId(deviceIds, strDeviceId);
            if (nDevice < 0 && m_strAwayDeviceId.IsEmpty()) {
                m_strAwayDeviceId = strDeviceId;
                m_strAwayPinId = strPinId;
            }
        }
        bool bSameDevice = nDevice >= 0;
        if (nDevice < 0 && !devices.empty())
            nDevice = 0;
        FillBox(m_cbDevice, devices, nDevice);

        // The control's pin list is that of its device.
        m_capture.SetDeviceIndex((short)nDevice);
        std::vector<CString> pins, pinIds;
        ReadEntries(m_capture, &CAudioCapture::GetPinList, &CAudioCapture::GetPinId, pins, pinIds);
        nPin = bSameDevice ? IndexOfId(pinIds, strPinId) : -1;
        if (nPin < 0 && !pins.empty())
            nPin = 0;
        FillBox(m_cbPin, pins, nPin);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
}

// The user chose a device, or started recording from the one shown: a device
// that went away is no longer chosen again when it comes back.
void CRecorderDlg::OnDeviceChosen()
{
    m_strAwayDeviceId.Empty();
    m_strAwayPinId.Empty();
}
