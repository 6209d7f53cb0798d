// CString, CRect, CPoint, CSize and MulDiv.
#include "afxstr.h"
#include "wingdi.h"
#include "winshell.h"

#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

// Exercises the string class, the rectangle, point and size types and MulDiv with fixed inputs and
// exact expected results. Each test builds its own values, so none depends on another having run.
TEST(CStringTest, FormatBuildsTextOfAnyLength)
{
    CString s;
    s.Format("%dWeek%dDay", 2, -1);
    EXPECT_EQ(s, "2Week-1Day");
    // 2.25 is exact in binary, so one decimal is a tie that goes to the even digit, 2.2, padded to
    // five places. The cast passes a plain pointer through the variadic call.
    s.Format("%s|%5.1f|%c", (LPCTSTR)CString("path"), 2.25, 'x');
    EXPECT_EQ(s, "path|  2.2|x");
    CString big;
    big.Format("%0600d", 7);
    EXPECT_EQ(big.GetLength(), 600);
    EXPECT_EQ(big.Mid(598, 2), "07");
}

// Texts formatted at every length around the size that is formatted in one
// pass, also from the string itself.
TEST(CStringTest, FormatIsExactAroundEveryLengthAndFromItself)
{
    for (int n : {0, 1, 254, 255, 256, 257, 1000}) {
        SCOPED_TRACE(n);
        // The final z shows up a lost last character; it makes the lengths n + 1, so 255 gives
        // 256.
        const std::string text = std::string(size_t(n), 'a') + "z";
        CString s;
        s.Format("%s", text.c_str());
        EXPECT_EQ(std::string((LPCTSTR)s), text);
        // The string is both source and target here, so its old text must stay readable until the
        // new text is complete.
        s.Format("%s%d", (LPCTSTR)s, 7);
        EXPECT_EQ(std::string((LPCTSTR)s), text + "7");
    }
}

TEST(CStringTest, ExtractionClampsToTheString)
{
    CString s("c:\\test1.wav");
    struct Case {
        CString got;
        const char* want;
    } cases[] = {
        {s.Left(2), "c:"},      {s.Left(-3), ""},   {s.Left(99), "c:\\test1.wav"},
        {s.Mid(3, 5), "test1"}, {s.Mid(50, 2), ""}, {s.Mid(-2, 2), "c:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(CStringTest, SearchCompareAndEdit)
{
    CString s("Bit Per Sample");
    EXPECT_EQ(s.Find("Sample"), 8);
    // The only match starts at 8, so a search from 9 finds nothing.
    EXPECT_EQ(s.Find("Sample", 9), -1);
    EXPECT_TRUE(s == "Bit Per Sample");

    CString u("x");
    u += CString("y");
    u += "z";
    u += 'w';
    EXPECT_EQ(u, "xyzw");
    EXPECT_EQ(u[1], 'y');
    EXPECT_EQ(u.GetAt(3), 'w');
    u.Empty();
    EXPECT_TRUE(u.IsEmpty());
    EXPECT_STREQ((LPCTSTR)u, "");
}

TEST(CStringTest, LengthCountsEmbeddedNuls)
{
    CString fromBuffer("abc\0def", 7);
    EXPECT_EQ(fromBuffer.GetLength(), 7);
}

TEST(CRectTest, GeometryAndHitTesting)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.Size(), CSize(100, 50));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    // BottomRight() gives access to the rectangle's own corner, so the checks below work on (10,
    // 20, 120, 70).
    r.BottomRight().x = 120;
    EXPECT_EQ(r.right, 120);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(120, 20))) << "right edge outside";
    EXPECT_FALSE(r.PtInRect(CPoint(10, 70))) << "bottom edge outside";

    CRect d = r;
    d.DeflateRect(5, 5);
    EXPECT_EQ(d, CRect(15, 25, 115, 65));
    d.OffsetRect(-15, -25);
    EXPECT_EQ(d, CRect(0, 0, 100, 40));
    CRect n(5, 5, 0, 0);
    EXPECT_TRUE(n.IsRectEmpty());
    LPRECT lp = r;
    EXPECT_EQ(lp->left, 10);
}

TEST(CPointTest, PackedCoordinatesAreSigned)
{
    // The low word holds -5 as 0xFFFB; without sign extension x would read 65531.
    CPoint p(DWORD(MAKELONG(-5, 300)));
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, 300);
    CSize s = CPoint(7, 9) - CPoint(2, 3);
    EXPECT_EQ(s, CSize(5, 6));
    EXPECT_EQ(CPoint(1, 1) + CSize(2, 3), CPoint(3, 4));
}

TEST(StringHelpers, MulDivRoundsHalfAwayFromZero)
{
    // 11 * 96 / 72 is 14.67 and gives 15. INT_MAX * 2 / 2 needs a product wider than int, while a
    // zero divisor or a result too large for int gives -1.
    struct Case {
        int a, b, c, want;
    } cases[] = {
        {9, 96, 72, 12}, {10, 96, 72, 13},         {11, 96, 72, 15},    {-9, 96, 72, -12},
        {1, 1, 2, 1},    {-1, 1, 2, -1},           {3, 1, 2, 2},        {5, 0, 3, 0},
        {7, 3, 0, -1},   {INT_MAX, 2, 2, INT_MAX}, {INT_MAX, 3, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}
