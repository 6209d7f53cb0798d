"""Reads the accessibility tree of a running program through AT-SPI.

Usage: atspi_tree.py dump PID        prints the tree of the program's windows
       atspi_tree.py check PID       checks the main window against the table
                                     below; exits 1 with the differences
       atspi_tree.py press-close PID runs the close button's Press action

Run with the system's Python (pyatspi comes as a Debian package), inside a
session bus that has an accessibility bus.
"""
import sys
import time

import pyatspi

# States that the table speaks of.
STATES = {
    pyatspi.STATE_CHECKABLE: "checkable",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_MODAL: "modal",
    pyatspi.STATE_SENSITIVE: "sensitive",
    pyatspi.STATE_SHOWING: "showing",
}

# The main window: (role, name, states it has, states it must not have,
# shown text for the nodes that offer a text interface). Children are listed
# in the window's order. Radio buttons are checkable by their role: not every
# Qt version passes the checkable state on to AT-SPI.
MAIN_WINDOW = ("frame", "Quorvel Audio Recorder", {"showing"}, {"modal"}, None)
MAIN_CHILDREN = [
    ("combo box", "Audio Device", {"focusable", "sensitive"}, set(), None),
    ("combo box", "Input Pin", {"focusable"}, set(), None),
    ("radio button", "Wave", {"checked", "focusable"}, set(), None),
    ("radio button", "WMA", {"focusable"}, {"checked"}, None),
    ("radio button", "MP3", {"focusable"}, {"checked"}, None),
    (None, "Output Type", set(), {"focusable", "checkable"}, None),
    ("label", "Audio Device", set(), {"focusable"}, "Audio Device"),
    ("label", "Input Pin", set(), {"focusable"}, "Input Pin"),
    ("label", "Channel", set(), set(), "Channel"),
    ("combo box", "Channel", {"focusable"}, set(), None),
    ("label", "Bit Per Sample", set(), set(), "Bit Per Sample"),
    ("combo box", "Bit Per Sample", {"focusable"}, set(), None),
    ("label", "Sample Per", set(), set(), "Sample Per"),
    ("combo box", "Sample Per", {"focusable"}, set(), None),
    ("label", "Khz", set(), set(), "Khz"),
    ("label", "Profile", set(), set(), "Profile"),
    ("combo box", "Profile", {"focusable"}, set(), None),
    ("combo box", "Audio Bit rate", {"focusable"}, set(), None),
    ("label", "Audio Bit rate", set(), set(), "Audio Bit rate"),
    ("push button", "Start Recording", {"focusable", "sensitive"}, set(), None),
    ("push button", "Stop", {"focusable", "sensitive"}, set(), None),
    ("label", "Output File:", set(), set(), "Output File:"),
    ("push button", "Help", {"focusable"}, set(), None),
    ("label", "Recording time:", set(), set(), "Recording time:"),
    (None, "Appearance information", set(), {"focusable"}, None),
    ("label", "", set(), set(), ""),
    ("label", "", set(), set(), ""),
    ("push button", "Minimize", {"focusable"}, set(), None),
    ("push button", "Close", {"focusable"}, set(), None),
]
# The children (by index) that are fields, and the captions that label them.
FIELD_CAPTIONS = [(25, "Output File:"), (26, "Recording time:")]
# A group box is a named grouping; AT-SPI versions call the role "grouping"
# or "panel".
GROUP_ROLES = {"grouping", "panel"}


def find_app(pid, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def states_of(node):
    have = node.getState()
    return {label for state, label in STATES.items() if have.contains(state)}


def text_of(node):
    try:
        t = node.queryText()
    except NotImplementedError:
        return None
    return t.getText(0, -1)


def actions_of(node):
    try:
        a = node.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def describe(node):
    text = text_of(node)
    parts = [node.getRoleName(), repr(node.name), "[" + " ".join(sorted(states_of(node))) + "]"]
    if text is not None:
        parts.append("text=" + repr(text))
    actions = actions_of(node)
    if actions:
        parts.append("actions=" + ",".join(actions))
    return " ".join(parts)


def dump(node, depth=0, out=sys.stdout):
    out.write("  " * depth + describe(node) + "\n")
    # The drop-down list of a combo box holds the devices of the machine:
    # show only that it is there.
    if node.getRoleName() == "combo box":
        if node.childCount:
            out.write("  " * (depth + 1) + "(%d list child)\n" % node.childCount)
        return
    for i in range(node.childCount):
        dump(node.getChildAtIndex(i), depth + 1, out)


def main_window(app):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w.name == MAIN_WINDOW[1]:
            return w
    return None


def check_node(node, want, where, errors):
    role, name, has, hasnt, text = want
    got_role = node.getRoleName()
    if role is None:
        if got_role not in GROUP_ROLES:
            errors.append("%s: role %r, want a grouping" % (where, got_role))
    elif got_role != role:
        errors.append("%s: role %r, want %r" % (where, got_role, role))
    if node.name != name:
        errors.append("%s: name %r, want %r" % (where, node.name, name))
    states = states_of(node)
    if not has <= states:
        errors.append("%s: states %s lack %s" % (where, sorted(states), sorted(has - states)))
    if hasnt & states:
        errors.append("%s: states %s must not have %s" % (where, sorted(states), sorted(hasnt & states)))
    if text is not None and text_of(node) != text:
        errors.append("%s: text %r, want %r" % (where, text_of(node), text))
    if role is None and actions_of(node):
        errors.append("%s: a group box offers actions %s" % (where, actions_of(node)))


def check(app):
    errors = []
    win = main_window(app)
    if win is None:
        return ["no window named %r" % MAIN_WINDOW[1]]
    check_node(win, MAIN_WINDOW, "main window", errors)
    kids = [win.getChildAtIndex(i) for i in range(win.childCount)]
    if len(kids) != len(MAIN_CHILDREN):
        errors.append("the main window has %d children, want %d: %s"
                      % (len(kids), len(MAIN_CHILDREN), [describe(k) for k in kids]))
    for i, (kid, want) in enumerate(zip(kids, MAIN_CHILDREN)):
        check_node(kid, want, "child %d (%s)" % (i, want[1] or want[0]), errors)
    # The path and time fields are labelled by their captions.
    for index, caption in FIELD_CAPTIONS:
        if index < len(kids):
            got = labelled_by(kids[index])
            if got != [caption]:
                errors.append("child %d: labelled by %r, want %r" % (index, got, [caption]))
    return errors


def labelled_by(node):
    names = []
    for rel in node.getRelationSet():
        if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [rel.getTarget(i).name for i in range(rel.getNTargets())]
    return names


def press_close(app):
    win = main_window(app)
    if win is None:
        return False
    for i in range(win.childCount):
        kid = win.getChildAtIndex(i)
        if kid.getRoleName() == "push button" and kid.name == "Close":
            a = kid.queryAction()
            for j in range(a.nActions):
                if a.getName(j).lower() == "press":
                    a.doAction(j)
                    return True
    print("atspi: no Close button with a Press action")
    return False


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("dump", "check", "press-close"):
        sys.stderr.write(__doc__)
        return 2
    app = find_app(int(sys.argv[2]))
    if app is None:
        print("atspi: the program is not on the accessibility bus")
        return 1
    if sys.argv[1] == "press-close":
        return 0 if press_close(app) else 1
    if sys.argv[1] == "dump":
        for i in range(app.childCount):
            dump(app.getChildAtIndex(i))
        return 0
    errors = check(app)
    for e in errors:
        print("atspi: " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
