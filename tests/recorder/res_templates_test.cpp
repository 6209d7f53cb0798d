// The registered data resources: the three dialog templates as the windows
// rely on them (order, ids, classes, texts, the styles that decide tab order,
// radio grouping and lists), the system-menu string, the version information,
// and the pictures as the platform loads them by id.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource.h"

#include "dlgtemplate.h"
#include "wingdi.h"
#include "winres.h"
#include "winuser.h"

namespace {

constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;
const char kCaptureClsid[] = "{25B6AD70-DD2A-4DCE-ACF4-8D837AB2A939}";

std::string text(const char* s)
{
    return s ? std::string(s) : std::string("<null>");
}

struct ItemRow {
    int id;
    const char* className;
    const char* text;
};

// Template order of the main window: also its tab and z order.
const ItemRow kMainRows[] = {
    {IDC_DEVICE, "COMBOBOX", ""},
    {IDC_PIN, "COMBOBOX", ""},
    {IDC_WAVE, "BUTTON", "Wave"},
    {IDC_WMA, "BUTTON", "WMA"},
    {IDC_MP3, "BUTTON", "MP3"},
    {IDC_OUTPUT_TYPE, "BUTTON", "Output Type"},
    {IDC_DEVICE_LABEL, "STATIC", "Audio Device"},
    {IDC_PIN_LABEL, "STATIC", "Input Pin"},
    {IDC_CHANNEL_LABEL, "STATIC", "Channel"},
    {IDC_CHANNEL, "COMBOBOX", ""},
    {IDC_BITS_LABEL, "STATIC", "Bit Per Sample"},
    {IDC_BITS, "COMBOBOX", ""},
    {IDC_RATE_LABEL, "STATIC", "Sample Per"},
    {IDC_SAMPLERATE, "COMBOBOX", ""},
    {IDC_KHZ_LABEL, "STATIC", "Khz"},
    {IDC_PROFILE_LABEL, "STATIC", "Profile"},
    {IDC_PROFILE, "COMBOBOX", ""},
    {IDC_BITRATE, "COMBOBOX", ""},
    {IDC_BITRATE_LABEL, "STATIC", "Audio Bit rate"},
    {IDC_START, "BUTTON", "Start Recording"},
    {IDC_STOP, "BUTTON", "Stop"},
    {IDC_STATIC, "STATIC", "Output File:"},
    {IDC_CAPTURE, kCaptureClsid, ""},
    {IDC_HELPBTN, "BUTTON", "Help"},
    {IDC_STATIC, "STATIC", "Recording time:"},
    {IDC_APPEARANCE, "BUTTON", "Appearance information"},
    {IDC_OUTFILE, "STATIC", ""},
    {IDC_ELAPSED, "STATIC", ""},
    {IDC_MINIMIZE, "BUTTON", ""},
    {IDC_CLOSE, "BUTTON", ""},
};

const DLGITEM_DATA* findItem(const DLGTEMPLATE_DATA* tpl, int id)
{
    for (int i = 0; i < tpl->itemCount; ++i)
        if (tpl->items[i].id == id)
            return &tpl->items[i];
    return nullptr;
}

TEST(ResTemplates, DialogHeaders)
{
    struct Header {
        UINT id;
        DWORD style;
        DWORD exStyle;
        short cx, cy;
        const char* caption;
        WORD pointSize;
        BOOL extended;
    };
    const Header headers[] = {
        {IDD_MAIN, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
         WS_EX_APPWINDOW, 293, 168, "Quorvel Audio Recorder", 9, TRUE},
        {IDD_ABOUT, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 202, 67, "About brisklet", 10,
         FALSE},
        {IDD_HELPINFO, 0x80C800C0, 0, 227, 102, "DedazIvidazad", 11, TRUE},
    };
    for (const Header& h : headers) {
        SCOPED_TRACE(h.id);
        const DLGTEMPLATE_DATA* tpl = FindDialogTemplate(h.id);
        ASSERT_NE(tpl, nullptr);
        EXPECT_EQ(tpl->style, h.style);
        EXPECT_EQ(tpl->exStyle, h.exStyle);
        EXPECT_EQ(tpl->x, 0);
        EXPECT_EQ(tpl->y, 0);
        EXPECT_EQ(tpl->cx, h.cx);
        EXPECT_EQ(tpl->cy, h.cy);
        EXPECT_EQ(text(tpl->caption), h.caption);
        EXPECT_EQ(tpl->pointSize, h.pointSize);
        EXPECT_EQ(tpl->weight, 0);
        EXPECT_EQ(tpl->italic, 0);
        EXPECT_EQ(tpl->charset, DEFAULT_CHARSET);
        EXPECT_EQ(text(tpl->faceName), "Times New Roman");
        EXPECT_EQ(tpl->extended, h.extended);
        // Every control is a visible child and none starts disabled.
        for (int i = 0; i < tpl->itemCount; ++i) {
            EXPECT_EQ(tpl->items[i].style & kChildVisible, kChildVisible) << "item " << i;
            EXPECT_EQ(tpl->items[i].style & WS_DISABLED, 0u) << "item " << i;
        }
    }
}

TEST(ResTemplates, MainWindowItemsInOrder)
{
    const DLGTEMPLATE_DATA* tpl = FindDialogTemplate(IDD_MAIN);
    ASSERT_NE(tpl, nullptr);
    constexpr int kCount = int(sizeof(kMainRows) / sizeof(kMainRows[0]));
    ASSERT_EQ(tpl->itemCount, kCount);
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i + 1);
        const DLGITEM_DATA& item = tpl->items[i];
        EXPECT_EQ(item.id, kMainRows[i].id);
        EXPECT_EQ(text(item.className), kMainRows[i].className);
        EXPECT_EQ(text(item.text), kMainRows[i].text);
    }
}

TEST(ResTemplates, MainWindowStylesThatDecideBehaviour)
{
    const DLGTEMPLATE_DATA* tpl = FindDialogTemplate(IDD_MAIN);
    ASSERT_NE(tpl, nullptr);

    // Every list is an unsorted drop-down list that takes the focus.
    for (int id : {IDC_DEVICE, IDC_PIN, IDC_CHANNEL, IDC_BITS, IDC_SAMPLERATE, IDC_PROFILE, IDC_BITRATE}) {
        const DLGITEM_DATA* item = findItem(tpl, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->style & 0x0F, DWORD(CBS_DROPDOWNLIST)) << id;
        EXPECT_EQ(item->style & CBS_SORT, 0u) << id;
        EXPECT_NE(item->style & WS_TABSTOP, 0u) << id;
    }

    // The radio group: IDC_WAVE opens it, the next WS_GROUP control after it
    // is IDC_DEVICE_LABEL, and inside it lie exactly the three radio buttons
    // in the order WAV, WMA, MP3 (and the group box, which is no radio).
    int wave = -1;
    for (int i = 0; i < tpl->itemCount; ++i)
        if (tpl->items[i].id == IDC_WAVE)
            wave = i;
    ASSERT_GE(wave, 0);
    EXPECT_NE(tpl->items[wave].style & WS_GROUP, 0u);
    std::vector<int> radios;
    int end = wave + 1;
    for (; end < tpl->itemCount && !(tpl->items[end].style & WS_GROUP); ++end) {
        const DLGITEM_DATA& item = tpl->items[end];
        if (std::strcmp(item.className, "BUTTON") == 0 && (item.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            radios.push_back(item.id);
    }
    ASSERT_LT(end, tpl->itemCount);
    EXPECT_EQ(tpl->items[end].id, IDC_DEVICE_LABEL);
    EXPECT_EQ(radios, (std::vector<int>{IDC_WMA, IDC_MP3}));
    EXPECT_EQ(tpl->items[wave].style & BS_TYPEMASK, DWORD(BS_AUTORADIOBUTTON));
    // The group's one tab stop is its first button; the others are reached
    // by the arrow keys.
    EXPECT_NE(findItem(tpl, IDC_WAVE)->style & WS_TABSTOP, 0u);
    for (int id : {IDC_WMA, IDC_MP3})
        EXPECT_EQ(findItem(tpl, id)->style & WS_TABSTOP, 0u) << id;
    for (int id : {IDC_OUTPUT_TYPE, IDC_APPEARANCE}) {
        EXPECT_EQ(findItem(tpl, id)->style & BS_TYPEMASK, DWORD(BS_GROUPBOX)) << id;
        EXPECT_EQ(findItem(tpl, id)->style & WS_GROUP, 0u) << id;
    }

    // The five push buttons are plain push buttons (they become owner-drawn
    // when bound), reachable by Tab, none of them the default button.
    for (int id : {IDC_START, IDC_STOP, IDC_HELPBTN, IDC_MINIMIZE, IDC_CLOSE}) {
        const DLGITEM_DATA* item = findItem(tpl, id);
        EXPECT_EQ(item->style & BS_TYPEMASK, DWORD(BS_PUSHBUTTON)) << id;
        EXPECT_NE(item->style & WS_TABSTOP, 0u) << id;
    }

    // The minimize and close buttons sit in the title strip at its right end.
    const DLGITEM_DATA* minimize = findItem(tpl, IDC_MINIMIZE);
    const DLGITEM_DATA* close = findItem(tpl, IDC_CLOSE);
    EXPECT_EQ(minimize->x + minimize->cx, 280);
    EXPECT_EQ(close->x + close->cx, tpl->cx);
    EXPECT_EQ(close->y, 1);
}

TEST(ResTemplates, AboutBox)
{
    const DLGTEMPLATE_DATA* tpl = FindDialogTemplate(IDD_ABOUT);
    ASSERT_NE(tpl, nullptr);
    ASSERT_EQ(tpl->itemCount, 4);
    const DLGITEM_DATA* items = tpl->items;
    // The picture is the application's icon group, named by id.
    EXPECT_EQ(items[0].style & 0x1F, DWORD(SS_ICON));
    EXPECT_EQ(items[0].text, MAKEINTRESOURCE(IDI_APP));
    EXPECT_EQ(text(items[1].text), "Quorvel Audio Recorder Version 1.1");
    EXPECT_NE(items[1].style & SS_NOPREFIX, 0u);
    EXPECT_EQ(text(items[2].text).rfind("Copyright", 0), 0u);
    EXPECT_EQ(items[3].id, IDOK);
    EXPECT_EQ(text(items[3].text), "OK");
    EXPECT_EQ(items[3].style & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON));
}

TEST(ResTemplates, HelpDialog)
{
    const DLGTEMPLATE_DATA* tpl = FindDialogTemplate(IDD_HELPINFO);
    ASSERT_NE(tpl, nullptr);
    const ItemRow rows[] = {
        {IDOK, "BUTTON", nullptr},  // the closing button's caption is free
        {IDC_HELPFILE, "BUTTON", "Help"},
        {IDC_STATIC, "STATIC", "Home Page:"},
        {IDC_HOMEPAGE, "STATIC", HOMEPAGE_URL},
        {IDC_STATIC, "STATIC", "Support:"},
        {IDC_SUPPORT, "STATIC", SUPPORT_ADDRESS},
    };
    ASSERT_EQ(tpl->itemCount, 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i + 1);
        const DLGITEM_DATA& item = tpl->items[i];
        EXPECT_EQ(item.id, rows[i].id);
        EXPECT_EQ(text(item.className), rows[i].className);
        if (rows[i].text)
            EXPECT_EQ(text(item.text), rows[i].text);
        else
            EXPECT_FALSE(text(item.text).empty());
        // Buttons: child, visible, tab stop, flat push button, not default.
        // Texts: child, visible, group, left aligned, no SS_NOTIFY.
        EXPECT_EQ(item.style, i < 2 ? 0x50018000u : 0x50020000u);
        EXPECT_EQ(item.exStyle, 0u);
    }
    // The links show an http address and a bare mail address.
    EXPECT_EQ(std::string(HOMEPAGE_URL).rfind("http", 0), 0u);
    EXPECT_NE(std::string(SUPPORT_ADDRESS).find('@'), std::string::npos);
    EXPECT_EQ(std::string(SUPPORT_ADDRESS).find(':'), std::string::npos);
}

TEST(ResTemplates, SystemMenuStringLoads)
{
    char buffer[64] = {};
    const int n = LoadString(AfxGetResourceHandle(), IDS_ABOUT, buffer, int(sizeof buffer));
    EXPECT_EQ(std::string(buffer), "&About brisklet...");
    EXPECT_EQ(n, int(std::strlen("&About brisklet...")));
}

TEST(ResTemplates, VersionInformation)
{
    struct Query {
        const char* path;
        const char* value;
    };
    const Query queries[] = {
        {"\\FileVersion", "1, 0, 0, 1"},
        {"\\ProductVersion", "1, 0, 0, 1"},
        {"\\StringFileInfo\\040904b0\\ProductName", "Quorvel Audio Recorder"},
        {"\\StringFileInfo\\040904b0\\FileVersion", "1, 0, 0, 1"},
        {"\\StringFileInfo\\040904b0\\ProductVersion", "1, 0, 0, 1"},
    };
    for (const Query& q : queries) {
        LPCSTR value = nullptr;
        ASSERT_TRUE(VerQueryResourceString(nullptr, q.path, &value)) << q.path;
        EXPECT_EQ(text(value), q.value) << q.path;
    }
    LPCSTR value = nullptr;
    ASSERT_TRUE(VerQueryResourceString(nullptr, "\\StringFileInfo\\040904b0\\LegalCopyright", &value));
    EXPECT_NE(text(value).find("Quorvel"), std::string::npos);
}

TEST(ResTemplates, PicturesLoadByIdAtTheirSizes)
{
    struct Row {
        int id;
        LONG width, height;
    };
    const Row rows[] = {
        {IDB_BACKGROUND, 593, 382}, {IDB_BTN_NORMAL, 86, 26}, {IDB_SKIN_HOVER, 73, 21}, {IDB_CLOSE_FOCUS, 22, 22}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        HBITMAP bmp = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(r.id));
        ASSERT_NE(bmp, nullptr);
        BITMAP info = {};
        EXPECT_EQ(GetObject(bmp, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmWidth, r.width);
        EXPECT_EQ(info.bmHeight, r.height);
        DeleteObject(bmp);
    }
}

// The icon drawn at each of its sizes over a green ground: the corners
// outside the round dot keep the ground (its transparency survives loading),
// the middle is the icon's own.
TEST(ResTemplates, IconDrawsTransparentAroundTheDot)
{
    HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_APP));
    ASSERT_NE(icon, nullptr);
    const COLORREF green = RGB(0, 200, 0);
    for (int size : {48, 16}) {
        SCOPED_TRACE(size);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateBitmap(size, size, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        HBRUSH ground = CreateSolidBrush(green);
        const RECT all = {0, 0, size, size};
        FillRect(dc, &all, ground);
        EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
        EXPECT_EQ(GetPixel(dc, 0, 0), green);
        EXPECT_EQ(GetPixel(dc, size - 1, 0), green);
        EXPECT_EQ(GetPixel(dc, 0, size - 1), green);
        EXPECT_EQ(GetPixel(dc, size - 1, size - 1), green);
        EXPECT_NE(GetPixel(dc, size / 2, size / 2), green);
        SelectObject(dc, old);
        DeleteObject(ground);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
}

}  // namespace
