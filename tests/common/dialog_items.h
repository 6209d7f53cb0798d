// Reading and working the controls of a dialog the way a test of a window
// does. For test programs that link the platform.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "afxwin.h"

using Names = std::vector<std::string>;

inline std::string ItemText(CWnd& dlg, int id)
{
    CString text;
    dlg.GetDlgItem(id)->GetWindowText(text);
    return text.str();
}

// A click as the button takes it from the mouse.
inline void Click(CWnd& dlg, int id)
{
    dlg.GetDlgItem(id)->SendMessage(BM_CLICK, 0, 0);
}

inline BOOL Enabled(CWnd& dlg, int id)
{
    return dlg.GetDlgItem(id)->IsWindowEnabled();
}

inline Names ComboItems(CComboBox& box)
{
    Names items;
    for (int i = 0; i < box.GetCount(); i++) {
        CString text;
        box.GetLBText(i, text);
        items.push_back(text.str());
    }
    return items;
}

// The selected item's text, or "(none)".
inline std::string SelectedText(CComboBox& box)
{
    int sel = box.GetCurSel();
    if (sel < 0)
        return "(none)";
    CString text;
    box.GetLBText(sel, text);
    return text.str();
}

// Selects the last item with this text; fails the test if there is none.
inline void Select(CComboBox& box, const std::string& text)
{
    Names items = ComboItems(box);
    auto it = std::find(items.rbegin(), items.rend(), text);
    ASSERT_NE(it, items.rend()) << "no item " << text;
    box.SetCurSel(int(items.rend() - it) - 1);
}
