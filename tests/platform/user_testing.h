// Helpers of the window-manager and framework tests: a window class that
// records its messages, event pumping and pixel reads.
#pragma once

#include "afxwin.h"
#include "user_internal.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace usertest {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message that reaches a window of the "UserTestWnd" class, in order.
inline std::vector<Logged>& log()
{
    static std::vector<Logged> l;
    return l;
}

// An optional handler that runs before default processing; returning true
// means the message was handled with *result.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& handler()
{
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> h;
    return h;
}

inline LRESULT CALLBACK recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    log().push_back({hwnd, msg, wParam, lParam});
    LRESULT r = 0;
    if (handler() && handler()(hwnd, msg, wParam, lParam, &r))
        return r;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline const char* recordingClass(HBRUSH background = nullptr)
{
    static bool done = false;
    if (!done) {
        WNDCLASS wc{};
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = "UserTestWnd";
        wc.hbrBackground = background;
        RegisterClass(&wc);
        done = true;
    }
    return "UserTestWnd";
}

inline std::vector<UINT> messagesOf(HWND hwnd, std::initializer_list<UINT> only)
{
    std::vector<UINT> r;
    for (const Logged& l : log())
        if (l.hwnd == hwnd)
            for (UINT m : only)
                if (m == l.msg)
                    r.push_back(m);
    return r;
}

inline void pump(int ms = 0)
{
    QTest::qWait(ms);
}

// A test that makes top-level windows of the recording class: they are
// destroyed, and the handler is cleared, when it ends.
class RecordingWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log().clear();
        handler() = nullptr;
    }
    void TearDown() override
    {
        for (HWND h : created)
            if (IsWindow(h))
                DestroyWindow(h);
        handler() = nullptr;
        pump();
    }
    HWND top(int w = 200, int h = 120, DWORD style = WS_POPUP)
    {
        HWND hwnd = CreateWindowEx(0, recordingClass(), "top", style, 10, 10, w, h, NULL, NULL, NULL, NULL);
        created.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> created;
};

// The rendered pixels of a top-level window.
inline QImage grab(HWND hwnd)
{
    QWidget* w = platform::widgetOf(hwnd);
    return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

inline QRgb rgbOf(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The number of pixels of a colour inside a rectangle of an image.
inline int countColor(const QImage& img, QRect r, QRgb color)
{
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                ++n;
    return n;
}

// The number of pixels close to a colour (anti-aliased text has few exact
// ones).
inline int countNear(const QImage& img, QRect r, QRgb color, int tolerance = 60)
{
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            QRgb p = img.pixel(x, y);
            if (std::abs(qRed(p) - qRed(color)) + std::abs(qGreen(p) - qGreen(color)) +
                    std::abs(qBlue(p) - qBlue(color)) <=
                tolerance)
                ++n;
        }
    return n;
}

inline QRect childRect(HWND child)
{
    QWidget* w = platform::widgetOf(child);
    return w ? w->geometry() : QRect();
}

// A font of the given face and LOGFONT height (negative: the character
// height in pixels).
inline HFONT makeFont(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE underline = 0)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfUnderline = underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// A dialog procedure that handles nothing but WM_INITDIALOG.
inline INT_PTR CALLBACK plainDialogProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace usertest
