// A memory DC over a bitmap of its own, filled with one colour (white unless
// told), for tests
// that draw into it and read its pixels. For test programs that link the
// platform's internals (platform_testing).
#pragma once

#include <QImage>

#include "bridge.h"
#include "wingdi.h"

struct MemoryDC {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    int w, h;
    MemoryDC(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ~MemoryDC()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    COLORREF at(int x, int y) const { return platform::colorrefOf(platform::imageOf(bitmap)->pixelColor(x, y)); }
    QImage image() const { return platform::imageOf(bitmap)->copy(); }
};
