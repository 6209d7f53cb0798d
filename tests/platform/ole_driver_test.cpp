// COleDispatchDriver against a recording fake: how typed arguments become
// DISPPARAMS, how results come back in the caller's types, who owns which
// reference, and the exceptions that failing calls raise.
#include "afxdisp.h"
#include "ole_fake_dispatch.h"

#include <gtest/gtest.h>

using oletest::FakeDispatch;

namespace {

// Runs f, which must throw a framework exception of type E by pointer;
// returns it (the caller deletes it) or nullptr.
template <class E, class F>
E* catchAs(F f)
{
    // The framework throws exceptions by pointer, so the handler takes the base pointer and
    // narrows it at run time. Catching E* directly would let any other framework exception escape
    // f and end the test without a clear reason.
    try {
        f();
    } catch (CException* e) {
        if (auto* typed = dynamic_cast<E*>(e))
            return typed;
        // Nobody else owns a mismatched exception, so it is deleted here. The caller sees nullptr
        // and stops at its ASSERT_NE before touching any member.
        e->Delete();
        ADD_FAILURE() << "another exception type";
        return nullptr;
    }
    ADD_FAILURE() << "no exception";
    return nullptr;
}

std::string messageOf(const CException* e)
{
    // Starting with an empty string means that a call which writes nothing yields "" and not
    // leftover stack bytes.
    char buf[256] = "";
    e->GetErrorMessage(buf, sizeof buf);
    return buf;
}

TEST(OleDispatchDriver, GetPropertyReadsAShortCount)
{
    // The driver takes over the creation reference and releases it in its destructor, which is why
    // the test never deletes the fake.
    auto* fake = new FakeDispatch;
    fake->answerI2(1, 3);
    COleDispatchDriver list(fake);
    short count = 0;
    list.GetProperty(1, VT_I2, &count);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(fake->calls[0].id, 1);
    EXPECT_EQ(fake->calls[0].flags, DISPATCH_PROPERTYGET);
    EXPECT_TRUE(fake->calls[0].args.empty());
    EXPECT_TRUE(fake->calls[0].named.empty());
}

TEST(OleDispatchDriver, InvokeHelperPassesTypedArgumentsInOrderAndReturnsText)
{
    auto* fake = new FakeDispatch;
    fake->answerText(3, "Mikrofon \xC3\xBC");
    COleDispatchDriver list(fake);
    // The VTS_ macros are string literals with one byte per parameter, and adjacent ones join into
    // one list. The variadic call cannot check its arguments, so their number, order and types
    // must match this list.
    static BYTE parms[] = VTS_I2;
    CString name;
    list.InvokeHelper(3, DISPATCH_METHOD, VT_BSTR, &name, parms, 2);
    EXPECT_STREQ(name, "Mikrofon \xC3\xBC");
    ASSERT_EQ(fake->calls.size(), 1u);
    ASSERT_EQ(fake->calls[0].args.size(), 1u);
    EXPECT_EQ(fake->calls[0].args[0].vt, VT_I2);
    EXPECT_EQ(fake->calls[0].args[0].number, 2);

    // Several arguments of several types arrive first argument first.
    static BYTE many[] = VTS_I2 VTS_I4 VTS_BSTR VTS_BOOL VTS_DISPATCH;
    // A variadic argument travels in its own type: the variable sends a long, where the literal
    // 100000 would go as an int.
    long big = 100000;
    // short(-5) is promoted to int on the way through the variadic call; only the VTS_I2 byte lets
    // it arrive as VT_I2 again.
    list.InvokeHelper(7, DISPATCH_METHOD, VT_EMPTY, nullptr, many, short(-5), big, "c:\\test1.wav", TRUE,
                      static_cast<LPDISPATCH>(fake));
    // Index 1, because the call to member 3 above was recorded as call 0.
    const oletest::RecordedCall& c = fake->calls[1];
    ASSERT_EQ(c.args.size(), 5u);
    EXPECT_EQ(c.args[0].vt, VT_I2);
    EXPECT_EQ(c.args[0].number, -5);
    EXPECT_EQ(c.args[1].vt, VT_I4);
    EXPECT_EQ(c.args[1].number, 100000);
    EXPECT_EQ(c.args[2].vt, VT_BSTR);
    EXPECT_EQ(c.args[2].text, "c:\\test1.wav");
    EXPECT_EQ(c.args[3].vt, VT_BOOL);
    // TRUE is 1 but VARIANT_TRUE is -1, so this proves the flag is translated and not just copied.
    EXPECT_EQ(c.args[3].number, VARIANT_TRUE);
    EXPECT_EQ(c.args[4].dispatch, fake);
    EXPECT_EQ(fake->refs(), 1u) << "an interface argument lends no reference";
}

TEST(OleDispatchDriver, ResultsConvertToTheRequestedType)
{
    auto* fake = new FakeDispatch;
    fake->answerI2(1, 7);           // asked for as VT_I4 and VT_BSTR
    fake->answerText(2, "12");      // asked for as VT_I2
    fake->answerText(3, "twelve");  // cannot be a number
    COleDispatchDriver d(fake);
    LONG wide = 0;
    // Member 1 holds the VT_I2 value 7 and is read twice: once widened to a LONG, once turned into
    // the text "7".
    d.GetProperty(1, VT_I4, &wide);
    EXPECT_EQ(wide, 7);
    CString s;
    d.GetProperty(1, VT_BSTR, &s);
    EXPECT_STREQ(s, "7");
    short n = 0;
    d.GetProperty(2, VT_I2, &n);
    EXPECT_EQ(n, 12);
    // The fake answers this call successfully; it is the conversion of "twelve" to a number that
    // fails, and that failure must also surface as an exception.
    COleException* e = catchAs<COleException>([&] { d.GetProperty(3, VT_I2, &n); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
    e->Delete();
}

TEST(OleDispatchDriver, ADispatchResultCarriesOneReferenceToTheCaller)
{
    // Taken before any fake is created, so the final comparison does not depend on objects left
    // alive elsewhere.
    int live = FakeDispatch::liveCount();
    auto* list = new FakeDispatch;
    auto* control = new FakeDispatch;
    control->answerDispatch(1, list);  // the answer holds list's creation reference
    {
        COleDispatchDriver c(control);
        LPDISPATCH got = nullptr;
        c.GetProperty(1, VT_DISPATCH, &got);
        EXPECT_EQ(got, list);
        // One reference belongs to the stored answer, the other was added for the caller. At the
        // end of the block wrapper goes first (2 to 1), then c releases control, whose answer
        // gives up the last one.
        EXPECT_EQ(list->refs(), 2u);
        COleDispatchDriver wrapper(got);  // auto-release: owns that reference
        EXPECT_EQ(wrapper.m_bAutoRelease, TRUE);
    }
    // Both wrappers released; control (and with it the answer) is gone.
    EXPECT_EQ(FakeDispatch::liveCount(), live);
}

TEST(OleDispatchDriver, AnOwnedObjectIsReleasedOnceABorrowedOneNever)
{
    auto* fake = new FakeDispatch;
    fake->AddRef();  // the test's own reference, to watch the count
    {
        // With FALSE the driver only forgets the pointer. The count stays at 2, the creation
        // reference plus the test's own, so the next block can still hand the creation reference
        // to an owner.
        COleDispatchDriver borrowed(fake, FALSE);
        borrowed.ReleaseDispatch();
        EXPECT_EQ(borrowed.m_lpDispatch, nullptr);
        EXPECT_EQ(fake->refs(), 2u) << "a borrowed object is not released";
    }
    {
        // Attaching adds no reference: the owner takes over the existing one, so the count is
        // still 2 until ReleaseDispatch brings it to 1.
        COleDispatchDriver owner(fake, TRUE);
        EXPECT_EQ(fake->refs(), 2u);
        owner.ReleaseDispatch();
        EXPECT_EQ(fake->refs(), 1u);
        owner.ReleaseDispatch();  // a second release does nothing
        EXPECT_EQ(fake->refs(), 1u);
    }
    // Release returns the remaining count, so 0 shows that the test's own reference was the last.
    EXPECT_EQ(fake->Release(), 0u);
}

TEST(OleDispatchDriver, ADispatchExceptionCarriesTheObjectsDescription)
{
    auto* fake = new FakeDispatch;
    fake->answerFailure(15, DISP_E_EXCEPTION, "Cannot open c:\\test1.wav: the folder does not exist.",
                        "Capture control");
    COleDispatchDriver d(fake);
    // Preset to TRUE so that a result cleared or converted during the failing call would be
    // noticed below.
    BOOL started = TRUE;
    COleDispatchException* e =
        catchAs<COleDispatchException>([&] { d.InvokeHelper(15, DISPATCH_METHOD, VT_BOOL, &started, nullptr); });
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->m_strDescription, "Cannot open c:\\test1.wav: the folder does not exist.");
    EXPECT_STREQ(e->m_strSource, "Capture control");
    // An automation object reports either a wCode or an SCODE. Here the error is the SCODE E_FAIL,
    // so the other field stays 0.
    EXPECT_EQ(e->m_wCode, 0);
    EXPECT_EQ(e->m_scError, E_FAIL);
    EXPECT_EQ(messageOf(e), "Cannot open c:\\test1.wav: the folder does not exist.");
    EXPECT_EQ(started, TRUE) << "the result is not written on failure";
    e->Delete();
}

TEST(OleDispatchDriver, OtherFailuresRaiseAnOleExceptionWithTheCodesText)
{
    auto* fake = new FakeDispatch;
    // No description is supplied here, so the message checked below has to come from the code
    // itself.
    fake->answerFailure(99, DISP_E_MEMBERNOTFOUND);
    COleDispatchDriver d(fake);
    COleException* e = catchAs<COleException>([&] { d.InvokeHelper(99, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_sc, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(messageOf(e), "Member not found.");
    e->Delete();

    // A driver without an object must raise E_POINTER and not call through null. The variable n
    // stays unset and is never read.
    COleDispatchDriver empty(nullptr);
    short n;
    COleException* none = catchAs<COleException>([&] { empty.GetProperty(1, VT_I2, &n); });
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_sc, E_POINTER);
    none->Delete();
}

TEST(OleDispatchDriver, ThrowHelperThrowsByPointer)
{
    // The helper is called without any driver or object, so the text can only come from the code
    // passed in.
    COleException* o = catchAs<COleException>([] { AfxThrowOleException(REGDB_E_CLASSNOTREG); });
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(messageOf(o), "Class not registered.");
    o->Delete();
}

}  // namespace
