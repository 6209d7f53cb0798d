// The control container: controls created by CLSID in host child windows,
// the failures that create nothing (container off, class not registered,
// factory failing) with one line on stderr when the "ole" diagnostics are
// on, and the release of the control
// when its host window goes.
#include "bridge.h"
#include "diagnostics.h"
#include "ole_fake_dispatch.h"
#include "oleauto.h"
#include "user_hooks.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using oletest::FakeDispatch;

namespace {

// Exercises the control container through a factory that hands out fake dispatch objects. The
// fixture creates a parent window, switches the container and its diagnostics on and registers the
// factory; create() then asks for a control by CLSID text. The factory records the host window it
// was given and the object it made, so a test can compare these with what the container reports.
// TearDown undoes the process-wide settings, which would otherwise carry over into later tests.
const char* const kFakeClsidText = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

CLSID fakeClsid()
{
    CLSID id;
    CLSIDFromString(kFakeClsidText, &id);
    return id;
}

int lineCount(const std::string& s)
{
    return int(std::count(s.begin(), s.end(), '\n'));
}

class OleContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "OleContainerTestParent";
        RegisterClassA(&wc);
        parent =
            CreateWindowExA(0, "OleContainerTestParent", "parent", WS_POPUP, 0, 0, 200, 100, NULL, NULL, NULL, NULL);
        ASSERT_NE(parent, nullptr);
        // The failures are reported under "ole", which is off by default.
        platform::diag::configure("ole");
        platform::setControlContainerEnabled(true);
        // The lambda keeps a pointer to this fixture, so the registration must not outlive it;
        // TearDown removes it. The host is stored before the failure check, so a test still learns
        // the handle when the factory returns null.
        RegisterControlFactory(fakeClsid(), [this](HWND host) -> IDispatch* {
            hostSeen = host;
            if (failFactory)
                return nullptr;
            // The new object's single reference passes to the container. made is only a borrowed
            // pointer and dangles once the host is destroyed, unless the test adds a reference of
            // its own.
            made = new FakeDispatch;
            return made;
        });
    }
    void TearDown() override
    {
        UnregisterControlFactory(fakeClsid());
        platform::setControlContainerEnabled(false);
        platform::diag::configure("");
        // A test may already have destroyed the parent itself.
        if (IsWindow(parent))
            DestroyWindow(parent);
    }

    // Position, size, style and id are fixed here; the tests check against the same 36 by 15
    // pixels and id 1015.
    HWND create(const char* clsidText)
    {
        return platform::createControlWindow(clsidText, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 10, 20, 36, 15, parent,
                                             1015);
    }

    HWND parent = nullptr;
    HWND hostSeen = nullptr;
    FakeDispatch* made = nullptr;
    bool failFactory = false;
};

TEST_F(OleContainerTest, CreatesTheRegisteredControlInAHostChildWindow)
{
    HWND host = create(kFakeClsidText);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host, hostSeen) << "the factory gets the host window";
    EXPECT_EQ(GetParent(host), parent);
    EXPECT_EQ(GetDlgCtrlID(host), 1015);
    EXPECT_TRUE(GetWindowLongA(host, GWL_STYLE) & WS_CHILD);
    RECT r;
    GetWindowRect(host, &r);
    EXPECT_EQ(r.right - r.left, 36);
    EXPECT_EQ(r.bottom - r.top, 15);
    char cls[64] = "";
    GetClassNameA(host, cls, sizeof cls);
    EXPECT_STREQ(cls, platform::kControlHostClassName);

    EXPECT_EQ(platform::controlDispatchOf(host), made);
    EXPECT_EQ(made->refs(), 1u) << "the container holds one reference and lends it";
    EXPECT_EQ(platform::controlDispatchOf(parent), nullptr);
    EXPECT_EQ(platform::controlDispatchOf(NULL), nullptr);
}

TEST_F(OleContainerTest, DestroyingTheParentReleasesTheControl)
{
    // Counted relative to the objects alive beforehand, so a fake left over from elsewhere does
    // not upset the result.
    int live = FakeDispatch::liveCount();
    HWND host = create(kFakeClsidText);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(FakeDispatch::liveCount(), live + 1);
    // The count goes from 1 to 2 here; destroying the parent takes the host along and drops it
    // back to 1. Without this reference made->refs() below would read a deleted object.
    made->AddRef();  // keep it to look at after the window goes
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(host));
    EXPECT_EQ(made->refs(), 1u) << "the container gave its reference back";
    EXPECT_EQ(platform::controlDispatchOf(host), nullptr);
    made->Release();
    EXPECT_EQ(FakeDispatch::liveCount(), live);
}

TEST_F(OleContainerTest, FailuresCreateNothingAndSayWhichClassOnStderr)
{
    struct Case {
        const char* what;
        const char* clsid;
        bool enabled;
        bool factoryFails;
    };
    // Each row breaks one condition and leaves the others good, so the failure can be put down to
    // that condition.
    const Case cases[] = {
        {"not registered", "{11111111-2222-3333-4444-555555555555}", true, false},
        {"container not enabled", kFakeClsidText, false, false},
        {"factory fails", kFakeClsidText, true, true},
        {"not a CLSID", "{not-a-clsid}", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::setControlContainerEnabled(c.enabled);
        failFactory = c.factoryFails;
        // Stays null unless the factory runs, which tells the check below whether there was a host
        // to clean up.
        hostSeen = nullptr;
        testing::internal::CaptureStderr();
        HWND host = create(c.clsid);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(host, nullptr);
        // Exactly one line: silence would hide the failure, and two would mean that it was
        // reported at two levels.
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find(c.clsid), std::string::npos) << err;
        if (hostSeen) {
            EXPECT_FALSE(IsWindow(hostSeen)) << "a host without a control is destroyed";
        }
        EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr) << "no child is left behind";
    }
}

TEST_F(OleContainerTest, ARegistrationCanBeReplacedAndRemoved)
{
    int calls = 0;
    // Registering the same CLSID again takes the place of the fixture's factory. The lambda refers
    // to the local calls, so it must be gone before the test returns; the unregistering below sees
    // to that.
    RegisterControlFactory(fakeClsid(), [&](HWND) -> IDispatch* {
        ++calls;
        return new FakeDispatch;
    });
    HWND host = create(kFakeClsidText);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(made, nullptr) << "the first factory was replaced";

    UnregisterControlFactory(fakeClsid());
    // Captured only to keep the expected failure line out of the test output; the text is not
    // checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(create(kFakeClsidText), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(OleContainer, ControlClassNamesStartWithABrace)
{
    EXPECT_TRUE(platform::isControlClassName("{25B6AD70-DD2A-4DCE-ACF4-8D837AB2A939}"));
    EXPECT_FALSE(platform::isControlClassName("BUTTON"));
    EXPECT_FALSE(platform::isControlClassName(""));
    EXPECT_FALSE(platform::isControlClassName(nullptr));
}

}  // namespace

// A control class that declares itself invisible at run time gets a host
// that is never shown and is no Tab stop; an ordinary one keeps the style the
// dialog gave it.
TEST_F(OleContainerTest, AControlInvisibleAtRunTimeGetsAHiddenHostThatIsNoTabStop)
{
    struct Case {
        DWORD miscStatus;
        bool visible;
    };
    // With status 0 the host keeps WS_VISIBLE and WS_TABSTOP from create(); with
    // OLEMISC_INVISIBLEATRUNTIME it must lose both. One flag therefore serves for all three
    // expectations.
    for (const Case& c : {Case{0, true}, Case{OLEMISC_INVISIBLEATRUNTIME, false}}) {
        SCOPED_TRACE(c.miscStatus);
        RegisterControlFactory(
            fakeClsid(), [this](HWND) -> IDispatch* { return made = new FakeDispatch; }, c.miscStatus);
        HWND host = create(kFakeClsidText);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(platform::controlDispatchOf(host), made) << "the control is hosted either way";
        EXPECT_EQ(GetDlgCtrlID(host), 1015);
        // IsWindowVisible also looks at the ancestors, and the parent was created hidden; without
        // this even the ordinary control would count as invisible.
        ShowWindow(parent, SW_SHOW);
        EXPECT_EQ(bool(IsWindowVisible(host)), c.visible);
        EXPECT_EQ(bool(GetWindowLongA(host, GWL_STYLE) & WS_TABSTOP), c.visible);
        EXPECT_EQ(GetNextDlgTabItem(parent, nullptr, FALSE), c.visible ? host : nullptr);
        // Leaves the parent empty for the next round, where a remaining visible host would be
        // found as the Tab stop.
        DestroyWindow(host);
    }
}
