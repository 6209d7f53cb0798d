// CString, CRect, CPoint, CSize and the narrow-string helpers.
#include "afxstr.h"
#include "wingdi.h"
#include "winshell.h"

#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(CStringTest, FormatBuildsTextOfAnyLength)
{
    CString s;
    s.Format("%dWeek%dDay", 2, -1);
    EXPECT_EQ(s, "2Week-1Day");
    // 2.25 is exact in binary, so one decimal is a true tie and rounds to the even digit, 2.2,
    // padded to width 5. The cast passes a plain character pointer, which is what %s reads from a
    // variable argument list.
    s.Format("%s|%5.1f|%c", (LPCTSTR)CString("path"), 2.25, 'x');
    EXPECT_EQ(s, "path|  2.2|x");
    CString big;
    // Pads with zeros to 600 characters, 599 zeros and the 7, far more than a small fixed buffer
    // would hold.
    big.Format("%0600d", 7);
    EXPECT_EQ(big.GetLength(), 600);
    EXPECT_EQ(big.Right(2), "07");
    s.AppendFormat("%dSec", 0);
    EXPECT_EQ(s, "path|  2.2|x0Sec");
}

// Texts formatted at every length around the size that is formatted in one
// pass, also from the string itself.
TEST(CStringTest, FormatIsExactAroundEveryLengthAndFromItself)
{
    for (int n : {0, 1, 254, 255, 256, 257, 1000}) {
        SCOPED_TRACE(n);
        const std::string text = std::string(size_t(n), 'a') + "z";
        CString s;
        s.Format("%s", text.c_str());
        EXPECT_EQ(std::string((LPCTSTR)s), text);
        // The argument points into the string being assigned, so the result has to be complete
        // before the old buffer is overwritten or released.
        s.Format("%s%d", (LPCTSTR)s, 7);
        EXPECT_EQ(std::string((LPCTSTR)s), text + "7");
        s.AppendFormat("%.*s", n, text.c_str());
        // The string held n + 2 characters (n times 'a', then "z7"), and the precision n appends
        // only the 'a's, giving 2n + 2. With n = 0 nothing is appended and the length stays 2.
        EXPECT_EQ(s.GetLength(), 2 * n + 2);
    }
}

TEST(CStringTest, ExtractionClampsToTheString)
{
    CString s("c:\\test1.wav");
    // Counts and positions out of range are clamped and never fail: a negative count gives an
    // empty string, and Mid(-2, 2) starts at 0 and still takes two characters.
    struct Case {
        CString got;
        const char* want;
    } cases[] = {
        {s.Left(2), "c:"},       {s.Left(-3), ""},       {s.Left(99), "c:\\test1.wav"},
        {s.Mid(3), "test1.wav"}, {s.Mid(3, 5), "test1"}, {s.Mid(50), ""},
        {s.Mid(-2, 2), "c:"},    {s.Right(3), "wav"},    {s.Right(99), "c:\\test1.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(CStringTest, SearchCompareAndEdit)
{
    CString s("Bit Per Sample");
    EXPECT_EQ(s.Find('P'), 4);
    EXPECT_EQ(s.Find("Sample"), 8);
    // The match begins at 8, so a search from 9 misses it and gives -1.
    EXPECT_EQ(s.Find("Sample", 9), -1);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.ReverseFind(' '), 7);
    EXPECT_EQ(s.FindOneOf("xyzS"), 8);
    EXPECT_EQ(s.Compare("Bit Per Sample"), 0);
    EXPECT_LT(s.Compare("Bit Per Samplf"), 0);
    EXPECT_EQ(s.CompareNoCase("BIT per sample"), 0);
    EXPECT_TRUE(s == "Bit Per Sample");
    EXPECT_TRUE("Bit" != s);
    EXPECT_TRUE(CString("a") < CString("b"));

    CString t("  a,b,,c  ");
    t.Trim();
    EXPECT_EQ(t, "a,b,,c");
    // Replace returns the number of replacements, 3, which leaves six semicolons for Remove to
    // count.
    EXPECT_EQ(t.Replace(",", ";;"), 3);
    EXPECT_EQ(t, "a;;b;;;;c");
    EXPECT_EQ(t.Remove(';'), 6);
    EXPECT_EQ(t, "abc");
    // The insertion gives "aXYbc", and deleting one character at 0 leaves "XYbc".
    t.Insert(1, "XY");
    t.Delete(0, 1);
    EXPECT_EQ(t, "XYbc");
    t.MakeLower();
    EXPECT_EQ(t, "xybc");

    CString u("x");
    u += CString("y") + "z" + 'w';
    EXPECT_EQ(u, "xyzw");
    EXPECT_EQ(u[1], 'y');
    EXPECT_EQ(u.GetAt(3), 'w');
    u.Empty();
    EXPECT_TRUE(u.IsEmpty());
    EXPECT_STREQ((LPCTSTR)u, "");
}

TEST(CStringTest, GetBufferAndReleaseBuffer)
{
    CString s("old");
    char* p = s.GetBuffer(1024);
    std::strcpy(p, "a window text");
    // Writing through the raw pointer does not update the length. ReleaseBuffer without an
    // argument measures up to the terminator, so one must have been written.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 13);
    EXPECT_EQ(s, "a window text");
    // Asking for less room than the text occupies must keep the existing characters. "a window
    // text" becomes "aXwindow text", and ReleaseBuffer(3) cuts it to "aXw".
    p = s.GetBuffer(4);
    p[1] = 'X';
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "aXw");
    // With an explicit length the embedded null counts as a character and does not end the text.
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
    // BottomRight gives a reference into the rectangle, so this moves the right edge itself to
    // 120, and the checks below use the widened rectangle.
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
    CRect i;
    EXPECT_TRUE(i.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(i, CRect(5, 5, 10, 10));
    // Rectangles that only touch at (5, 5) share no area. The call returns false and also zeroes
    // the result left from the previous intersection.
    EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 5, 5), CRect(5, 5, 9, 9)));
    EXPECT_TRUE(i.IsRectNull());
    CRect u;
    u.UnionRect(CRect(0, 0, 1, 1), CRect(3, 4, 5, 6));
    EXPECT_EQ(u, CRect(0, 0, 5, 6));
    CRect n(5, 5, 0, 0);
    EXPECT_TRUE(n.IsRectEmpty());
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(0, 0, 5, 5));
    LPRECT lp = r;
    EXPECT_EQ(lp->left, 10);
}

TEST(CPointTest, PackedCoordinatesAreSigned)
{
    // The low word holds -5 as 0xFFFB and must be sign-extended; read as unsigned it would give
    // 65531.
    CPoint p(DWORD(MAKELONG(-5, 300)));
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, 300);
    CSize s = CPoint(7, 9) - CPoint(2, 3);
    EXPECT_EQ(s, CSize(5, 6));
    EXPECT_EQ(CPoint(1, 1) + CSize(2, 3), CPoint(3, 4));
}

TEST(StringHelpers, CopiesAndCharacterSteps)
{
    char buf[6];
    lstrcpyn(buf, "Recording", sizeof buf);
    EXPECT_STREQ(buf, "Recor");
    // A limit of 4 leaves three bytes for text, which would be 'a', 'b' and half of the two-byte
    // character, so the copy ends after "ab".
    lstrcpyn(buf, "ab\xC3\xA9xyz", 4);  // stops before the two-byte character
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcmpi("ABC", "abc"), 0);
    EXPECT_EQ(wsprintf(buf, "%d", 42), 2);
    EXPECT_STREQ(buf, "42");
    // The bytes are 'a' at 0, a two-byte character at 1 and 2, 'z' at 3 and the terminator at 4,
    // so a step over the middle character moves by two in either direction.
    const char* text = "a\xC3\xA9z";
    EXPECT_EQ(CharNext(text), text + 1);
    EXPECT_EQ(CharNext(text + 1), text + 3);
    EXPECT_EQ(CharPrev(text, text + 3), text + 1);
    EXPECT_EQ(CharNext(text + 4), text + 4) << "stays on the terminator";
}

TEST(StringHelpers, MulDivRoundsHalfAwayFromZero)
{
    // 10 * 96 / 72 is 13.33 and gives 13, 11 gives 14.67 and so 15, and -1 * 1 / 2 rounds to -1.
    // INT_MAX * 2 / 2 succeeds only if the product is held in more than 32 bits. A zero divisor or
    // a result that does not fit gives -1, which -1 * 1 / 2 also yields as a genuine result.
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
