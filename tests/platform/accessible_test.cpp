// What assistive technologies read from a dialog's controls through Qt's
// accessibility interface: roles, names and states derived from the window
// class and style, labels of combo boxes, annotated names, the frame/dialog
// roles with the modal state, actions, and the events sent on a change of
// text or check state.
#include "dialog_template.h"
#include "bridge.h"
#include "dlgtemplate.h"
#include "user_testing.h"
#include "winuser.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ids run on from 101, so kDisabled is 114. The tests find controls by these ids through item(),
// so each must stay unique within the dialog. The order of the children is checked against kItems,
// not against this list.
enum : int {
    kSave = 101,
    kDefault,
    kPicture,
    kCheck,
    kRadioA,
    kRadioB,
    kGroup,
    kNameLabel,
    kNameList,
    kOtherList,
    kOtherLabel,
    kIcon,
    kValue,
    kDisabled,
};

// The array order is the order of the dialog's children, and both order and coordinates matter to
// the naming tests. kNameLabel comes directly before kNameList and names it. kOtherLabel comes
// after kOtherList but ends at x 155 on the same row, just left of the list at 160. The texts
// cover the ampersand cases: "&Save" reads as "Save", "Loud && clear" as "Loud & clear", and
// SS_NOPREFIX keeps "A&B" whole.
const DLGITEM_DATA kItems[] = {
    {BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 50, 14, kSave, "BUTTON", "&Save"},
    {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 60, 5, 50, 14, kDefault, "BUTTON", "OK"},
    {BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 115, 5, 10, 10, kPicture, "BUTTON", ""},
    {BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 5, 25, 60, 10, kCheck, "BUTTON", "Loud && clear"},
    {BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 0, 10, 45, 40, 10, kRadioA, "BUTTON", "Left"},
    {BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 10, 57, 40, 10, kRadioB, "BUTTON", "Right"},
    {BS_GROUPBOX | WS_VISIBLE, 0, 5, 38, 100, 32, kGroup, "BUTTON", "Side"},
    {SS_LEFT | WS_GROUP | WS_VISIBLE, 0, 5, 80, 30, 10, kNameLabel, "STATIC", "&Name"},
    {CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 0, 40, 78, 60, 60, kNameList, "COMBOBOX", ""},
    // A list placed before its label in the dialog's order: the label on its
    // row names it.
    {CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 0, 160, 78, 60, 60, kOtherList, "COMBOBOX", ""},
    {SS_LEFT | WS_GROUP | WS_VISIBLE, 0, 115, 80, 40, 10, kOtherLabel, "STATIC", "Speed"},
    {SS_ICON | WS_VISIBLE, 0, 200, 5, 20, 20, kIcon, "STATIC", ""},
    {SS_LEFT | SS_NOPREFIX | WS_GROUP | WS_VISIBLE, 0, 5, 100, 80, 10, kValue, "STATIC", "A&B"},
    {BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED | WS_VISIBLE, 0, 120, 100, 50, 14, kDisabled, "BUTTON", "Later"},
};

// Shared by the fixture's dialog, the owned dialog in the modal test and, with its items replaced,
// the link test, so a change here reaches all of them.
const DLGTEMPLATE_DATA kTemplate = ModalTemplate("Settings", 240, 130, kItems);

// Goes from window handle to widget to Qt's interface for it. Qt keeps the interface in its own
// cache, so callers must not delete it.
QAccessibleInterface* accessibleOf(HWND hwnd)
{
    return QAccessible::queryAccessibleInterface(platform::widgetOf(hwnd));
}

// Filled in parallel: g_targets[i] is the object that event g_kinds[i] was sent for. Clear both
// together, or the indexes stop matching. They live as long as the process, so a test empties them
// before it counts.
std::vector<QAccessible::Event> g_kinds;
std::vector<QObject*> g_targets;

// Keeps only the object's address. The tests compare it with a known widget or list and never
// dereference it.
void recordEvent(QObject* object, int event)
{
    g_kinds.push_back(QAccessible::Event(event));
    g_targets.push_back(object);
}

class AccessibleTest : public ::testing::Test {
protected:
    // Leaves a known start state: both lists hold "Slow" and "Fast", kNameList has index 1
    // ("Fast") selected, and the left radio button is checked. Accessibility is installed before
    // the dialog is created. If creation fails, the fatal assertion keeps the test body from
    // running.
    void SetUp() override
    {
        platform::installAccessibility();
        dlg = CreateDialogIndirectParamA(nullptr, &kTemplate, nullptr, usertest::plainDialogProc, 0);
        ASSERT_NE(dlg, nullptr);
        ShowWindow(dlg, SW_SHOW);
        for (int id : {kNameList, kOtherList}) {
            SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Slow"));
            SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Fast"));
        }
        SendDlgItemMessageA(dlg, kNameList, CB_SETCURSEL, 1, 0);
        SendDlgItemMessageA(dlg, kRadioA, BM_SETCHECK, BST_CHECKED, 0);
        usertest::pump();
    }
    // Runs even when SetUp failed, so the handle may still be null; IsWindow covers that and a
    // dialog already destroyed by a test.
    void TearDown() override
    {
        if (IsWindow(dlg))
            DestroyWindow(dlg);
    }
    HWND item(int id) const { return GetDlgItem(dlg, id); }

    HWND dlg = nullptr;
};

// The expected flags are filled by position in the case table: {true, true, true, false, false}
// for kRadioA means focusable, checkable and checked, but neither disabled nor a default button.
struct StateBits {
    bool focusable, checkable, checked, disabled, defaultButton;
};

TEST_F(AccessibleTest, ControlsHaveTheRoleNameAndStatesOfTheirClassAndStyle)
{
    // The picture button has an empty window text, so its name has to be set before the table
    // below expects "Close".
    ASSERT_TRUE(SetWindowAccessibleName(item(kPicture), "Close"));
    // The check states follow from SetUp, which checks only kRadioA. The disabled button is still
    // expected to be focusable: its style has a tab stop, and being disabled is reported as a
    // separate flag.
    const struct {
        int id;
        QAccessible::Role role;
        const char* name;
        StateBits states;
    } cases[] = {
        {kSave, QAccessible::Button, "Save", {true, false, false, false, false}},
        {kDefault, QAccessible::Button, "OK", {true, false, false, false, true}},
        {kPicture, QAccessible::Button, "Close", {true, false, false, false, false}},
        {kCheck, QAccessible::CheckBox, "Loud & clear", {true, true, false, false, false}},
        {kRadioA, QAccessible::RadioButton, "Left", {true, true, true, false, false}},
        {kRadioB, QAccessible::RadioButton, "Right", {true, true, false, false, false}},
        {kGroup, QAccessible::Grouping, "Side", {false, false, false, false, false}},
        {kNameLabel, QAccessible::StaticText, "Name", {false, false, false, false, false}},
        {kNameList, QAccessible::ComboBox, "Name", {true, false, false, false, false}},
        {kOtherList, QAccessible::ComboBox, "Speed", {true, false, false, false, false}},
        {kOtherLabel, QAccessible::StaticText, "Speed", {false, false, false, false, false}},
        {kIcon, QAccessible::Graphic, "", {false, false, false, false, false}},
        {kValue, QAccessible::StaticText, "A&B", {false, false, false, false, false}},
        {kDisabled, QAccessible::Button, "Later", {true, false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name alone does not identify a failing row: "Name" and "Speed" each belong to a
        // label and a list, and the icon's name is empty.
        SCOPED_TRACE(c.id);
        QAccessibleInterface* a = accessibleOf(item(c.id));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.name);
        QAccessible::State s = a->state();
        // Qt declares these flags as one-bit integer fields; the conversion makes both sides of
        // the comparison bool.
        EXPECT_EQ(bool(s.focusable), c.states.focusable);
        EXPECT_EQ(bool(s.checkable), c.states.checkable);
        EXPECT_EQ(bool(s.checked), c.states.checked);
        EXPECT_EQ(bool(s.disabled), c.states.disabled);
        EXPECT_EQ(bool(s.defaultButton), c.states.defaultButton);
        // A missing parent becomes nullptr, which fails the comparison instead of crashing the
        // test.
        EXPECT_EQ(a->parent() ? a->parent()->object() : nullptr, platform::widgetOf(dlg)) << "child of the dialog";
    }
    // Labels offer their text; the name of a picture button draws nothing.
    QAccessibleTextInterface* text = accessibleOf(item(kNameLabel))->textInterface();
    ASSERT_NE(text, nullptr);
    // The end offset -1 asks for the text up to its end.
    EXPECT_EQ(text->text(0, -1).toStdString(), "Name");
    // The template text "&Name" has five characters; the mnemonic's ampersand is not counted.
    EXPECT_EQ(text->characterCount(), 4);
    // Starts as "?" so that a call that writes nothing cannot pass for an empty window text.
    char shown[16] = "?";
    GetWindowTextA(item(kPicture), shown, sizeof shown);
    EXPECT_STREQ(shown, "");
}

TEST_F(AccessibleTest, AComboBoxOffersItsSelectedItemAsItsValue)
{
    // The same interface is read before and after the selection changes, so its value has to
    // follow the control rather than be fixed when the interface is created.
    QAccessibleInterface* a = accessibleOf(item(kNameList));
    EXPECT_EQ(a->text(QAccessible::Value).toStdString(), "Fast");
    ASSERT_NE(a->textInterface(), nullptr);
    EXPECT_EQ(a->textInterface()->text(0, -1).toStdString(), "Fast");
    SendMessageA(item(kNameList), CB_SETCURSEL, 0, 0);
    EXPECT_EQ(a->text(QAccessible::Value).toStdString(), "Slow");
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Name") << "the name stays the label's";
    // The label is related to the list as its label.
    auto labels = a->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), platform::widgetOf(item(kNameLabel)));
}

TEST_F(AccessibleTest, TheDialogListsItsControlsInTheDialogsOrder)
{
    QAccessibleInterface* d = accessibleOf(dlg);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(QAccessible::Name).toStdString(), "Settings");
    // Fatal because the loop uses the child index to read kItems. It also means that an extra
    // helper widget exposed as a child fails the test.
    ASSERT_EQ(d->childCount(), int(sizeof(kItems) / sizeof(kItems[0])));
    for (int i = 0; i < d->childCount(); ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* c = d->child(i);
        ASSERT_NE(c, nullptr);
        // Checks both directions: child(i) must be the control of kItems[i], and indexOfChild must
        // lead back to i. For example, child 9 is kOtherList and child 10 its label.
        EXPECT_EQ(c->object(), platform::widgetOf(item(kItems[i].id)));
        EXPECT_EQ(d->indexOfChild(c), i);
    }
}

TEST_F(AccessibleTest, AnUnownedWindowIsAFrameAndAnOwnedOneADialogModalWhileItsOwnerIsDisabled)
{
    // The third argument makes the fixture's dialog the owner. Both windows come from the same
    // template, so the difference in role can only come from ownership.
    HWND owned = CreateDialogIndirectParamA(nullptr, &kTemplate, dlg, usertest::plainDialogProc, 0);
    ASSERT_NE(owned, nullptr);
    QAccessibleInterface* main = accessibleOf(dlg);
    QAccessibleInterface* box = accessibleOf(owned);
    EXPECT_EQ(main->role(), QAccessible::Window);
    EXPECT_FALSE(main->state().modal);
    EXPECT_EQ(box->role(), QAccessible::Dialog);
    EXPECT_FALSE(box->state().modal) << "the owner still takes input";
    // Disabling the owner is what a modal dialog does while it runs. The interface obtained
    // earlier must report the change, so the modal state has to be worked out when it is read.
    EnableWindow(dlg, FALSE);
    EXPECT_TRUE(box->state().modal);
    EnableWindow(dlg, TRUE);
    DestroyWindow(owned);
}

TEST_F(AccessibleTest, ActionsPressToggleAndOpenAsTheControlDoes)
{
    QAccessibleInterface* group = accessibleOf(item(kGroup));
    // Either no action interface or an empty action list is accepted; the null test comes first so
    // that the second half is not evaluated on a null pointer.
    EXPECT_TRUE(group->actionInterface() == nullptr || group->actionInterface()->actionNames().isEmpty())
        << "a group box does nothing when pressed";
    // Only "Press" is ruled out, so other actions, such as taking the focus, may still be offered.
    EXPECT_TRUE(accessibleOf(item(kDisabled))->actionInterface()->actionNames().filter("Press").isEmpty())
        << "a disabled button cannot be pressed";

    QAccessibleActionInterface* check = accessibleOf(item(kCheck))->actionInterface();
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    check->doAction(QAccessibleActionInterface::toggleAction());
    // Asks the control itself with a message, so the action must have changed the real check state
    // and not just what the interface reports. kCheck starts unchecked, so one toggle gives
    // BST_CHECKED.
    EXPECT_EQ(SendMessageA(item(kCheck), BM_GETCHECK, 0, 0), BST_CHECKED);

    QAccessibleActionInterface* radio = accessibleOf(item(kRadioB))->actionInterface();
    ASSERT_TRUE(radio->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // kRadioA was checked in SetUp and carries the WS_GROUP that opens the group of both buttons,
    // so pressing kRadioB must also clear it.
    radio->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(accessibleOf(item(kRadioB))->state().checked);
    EXPECT_FALSE(accessibleOf(item(kRadioA))->state().checked);
}

// A text change is announced when the text changes, not when the same text
// is set again; a check change is announced as a state change.
TEST_F(AccessibleTest, ChangesAreAnnouncedOnlyWhenSomethingChanged)
{
    platform::setAccessibleEventObserver(recordEvent);
    HWND value = item(kValue);
    QObject* widget = platform::widgetOf(value);
    // Counts name changes of this one widget; events from other controls are recorded too and must
    // not affect the result.
    auto nameEvents = [&] {
        int n = 0;
        for (size_t i = 0; i < g_kinds.size(); ++i)
            n += g_kinds[i] == QAccessible::NameChanged && g_targets[i] == widget;
        return n;
    };
    // Changes "A&B" to "0Sec" before the record is cleared, so that the next call really sets an
    // identical text.
    SetWindowTextA(value, "0Sec");
    g_kinds.clear();
    g_targets.clear();
    SetWindowTextA(value, "0Sec");
    EXPECT_EQ(nameEvents(), 0) << "the same text again";
    SetWindowTextA(value, "1Sec");
    // The record was not cleared since the previous check, so the total of 1 is 0 from the
    // repeated text plus 1 from the new one.
    EXPECT_EQ(nameEvents(), 1) << "a new text";

    g_kinds.clear();
    g_targets.clear();
    SendMessageA(item(kRadioB), BM_CLICK, 0, 0);
    bool stateChanged = false;
    for (size_t i = 0; i < g_kinds.size(); ++i)
        stateChanged |= g_kinds[i] == QAccessible::StateChanged && g_targets[i] == platform::widgetOf(item(kRadioB));
    EXPECT_TRUE(stateChanged) << "checking a radio button is announced";
    // Without this the observer would stay installed and go on recording during later tests.
    platform::setAccessibleEventObserver(nullptr);
}

// A notifying static control given the link role is a link: named by its
// text, labelled by the text before it, focusable as a tab stop, and its jump
// action does what a click does (STN_CLICKED to the parent). A static field
// beside a caption that ends with a colon is labelled by that caption.
TEST(AccessibleLink, ALinkJumpsAndAFieldIsLabelledByItsCaption)
{
    enum : int { kCaption = 301, kLink, kTimeCaption, kTime, kPlain };
    // The coordinates set up the labelling. "Home Page:" stands above the link, and "Recording
    // time:" ends at x 55 on the same row as the field at x 60. "Khz" has a row of its own, and
    // the text before it, "0Sec", does not end with a colon.
    const DLGITEM_DATA items[] = {
        {SS_LEFT | WS_GROUP | WS_VISIBLE, 0, 5, 5, 40, 10, kCaption, "STATIC", "Home Page:"},
        {SS_LEFT | SS_NOTIFY | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 10, 18, 80, 10, kLink, "STATIC",
         "https://example.invalid/"},
        {SS_LEFT | WS_GROUP | WS_VISIBLE, 0, 5, 40, 50, 10, kTimeCaption, "STATIC", "Recording time:"},
        {SS_LEFT | SS_SUNKEN | WS_GROUP | WS_VISIBLE, 0, 60, 40, 40, 10, kTime, "STATIC", "0Sec"},
        {SS_LEFT | WS_GROUP | WS_VISIBLE, 0, 5, 60, 40, 10, kPlain, "STATIC", "Khz"},
    };
    DLGTEMPLATE_DATA tpl = kTemplate;
    // Items and count are replaced together; the title and size stay those of kTemplate. The array
    // is local, so the copied template is only usable within this test.
    tpl.items = items;
    tpl.itemCount = int(sizeof(items) / sizeof(items[0]));
    // Static because the dialog procedure must be a lambda without captures to convert to a
    // function pointer. It keeps its contents if the test is repeated in one process, hence the
    // clear.
    static std::vector<WPARAM> commands;
    commands.clear();
    platform::installAccessibility();
    HWND dlg = CreateDialogIndirectParamA(
        nullptr, &tpl, nullptr,
        [](HWND, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
            if (msg == WM_COMMAND)
                commands.push_back(wParam);
            // Nonzero only for WM_INITDIALOG, which lets the dialog set the default focus; for
            // other messages zero leaves the default handling in place.
            return msg == WM_INITDIALOG;
        },
        0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    HWND link = GetDlgItem(dlg, kLink);
    EXPECT_EQ(accessibleOf(link)->role(), QAccessible::StaticText) << "before it is given the role";
    ASSERT_TRUE(SetWindowAccessibleRole(link, ROLE_SYSTEM_LINK));
    // Fetched again after the role is set, so the test does not depend on an interface obtained
    // under the old role.
    QAccessibleInterface* a = accessibleOf(link);
    EXPECT_EQ(a->role(), QAccessible::Link);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "https://example.invalid/");
    EXPECT_TRUE(a->state().focusable);
    ASSERT_NE(a->textInterface(), nullptr);
    EXPECT_EQ(a->textInterface()->text(0, -1).toStdString(), "https://example.invalid/");
    auto label = a->relations(QAccessible::Label);
    ASSERT_EQ(label.size(), 1);
    EXPECT_EQ(label[0].first->text(QAccessible::Name).toStdString(), "Home Page:");
    ASSERT_NE(a->actionInterface(), nullptr);
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(QStringLiteral("jump")));
    a->actionInterface()->doAction(QStringLiteral("jump"));
    // Compares the whole list, so a second or unrelated WM_COMMAND fails too. kLink is 302 and
    // STN_CLICKED is 0, so the one expected value is 302.
    EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(kLink, STN_CLICKED)});

    auto timeLabel = accessibleOf(GetDlgItem(dlg, kTime))->relations(QAccessible::Label);
    ASSERT_EQ(timeLabel.size(), 1);
    EXPECT_EQ(timeLabel[0].first->text(QAccessible::Name).toStdString(), "Recording time:");
    EXPECT_TRUE(accessibleOf(GetDlgItem(dlg, kPlain))->relations(QAccessible::Label).isEmpty())
        << "a label without a caption beside it";

    // The class's role comes back with 0.
    SetWindowAccessibleRole(link, 0);
    EXPECT_EQ(accessibleOf(link)->role(), QAccessible::StaticText);
    DestroyWindow(dlg);
}

}  // namespace

// A closed list's items follow the box's items as they change (a device
// plugged in while the list is closed), whether or not it was opened before.
TEST_F(AccessibleTest, AClosedListsItemsFollowTheBox)
{
    auto itemTexts = [&] {
        std::vector<std::string> texts;
        QAccessibleInterface* box = accessibleOf(item(kNameList));
        // The list is looked up as the box's last child. If that child is missing or has another
        // role, the result is empty and the comparison fails without reading further.
        QAccessibleInterface* list = box->child(box->childCount() - 1);
        if (!list || list->role() != QAccessible::List)
            return texts;
        for (int i = 0; i < list->childCount(); ++i)
            texts.push_back(list->child(i)->text(QAccessible::Name).toStdString());
        return texts;
    };
    // The list has not been opened yet, so its items must be there without a first drop-down.
    EXPECT_EQ(itemTexts(), (std::vector<std::string>{"Slow", "Fast"}));
    // A reader that keeps its own copy of the children is told to read them again.
    platform::setAccessibleEventObserver(recordEvent);
    g_kinds.clear();
    g_targets.clear();
    SendMessageA(item(kNameList), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Faster"));
    // Removed before the checks, so that the lookups below add nothing to the record.
    platform::setAccessibleEventObserver(nullptr);
    QAccessibleInterface* box = accessibleOf(item(kNameList));
    QObject* list = box->child(box->childCount() - 1)->object();
    bool reordered = false;
    for (size_t i = 0; i < g_kinds.size(); ++i)
        reordered |= g_kinds[i] == QAccessible::ObjectReorder && g_targets[i] == list;
    EXPECT_TRUE(reordered) << "the list's new children were not announced";
    EXPECT_EQ(itemTexts(), (std::vector<std::string>{"Slow", "Fast", "Faster"}));
    // Opened and closed, then changed again.
    SendMessageA(item(kNameList), CB_SHOWDROPDOWN, TRUE, 0);
    // Lets the opening take effect before the list is closed again; the second pump does the same
    // for the closing.
    usertest::pump();
    SendMessageA(item(kNameList), CB_SHOWDROPDOWN, FALSE, 0);
    usertest::pump();
    SendMessageA(item(kNameList), CB_RESETCONTENT, 0, 0);
    SendMessageA(item(kNameList), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Headset"));
    // The reset drops all three earlier items, so any left over from when the list was open would
    // show up here beside "Headset".
    EXPECT_EQ(itemTexts(), (std::vector<std::string>{"Headset"}));
}
