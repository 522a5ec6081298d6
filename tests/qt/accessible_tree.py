"""The Qt window as a screen reader reads it, over AT-SPI: the name, the role
and the state of every control of the main window, the About box and a
message box, and the label that names each edit box.

Run by accessible_tree.sh, inside a session bus and on an X display of its
own; the window is started with the accessibility bridge on. Every step
waits for the state it needs (a window in the tree, the X focus), never for
a time; a bound of two minutes ends a wait for a program that hangs.

Usage: accessible_tree.py WINDOW_PROGRAM
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi

MAIN_TITLE = "Mathcad to Rebar Format Conversion v2.2"
BOX_TITLE = "Quildor Windows Application"
BOUND = 120.0  # seconds a wait may last before it fails the test

failures = []


def poll(what, find):
    """The first true value of find(), asked until it gives one."""
    end = time.monotonic() + BOUND
    while True:
        try:
            found = find()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        if time.monotonic() > end:
            sys.exit(f"accessible_tree: no {what}")
        time.sleep(0.05)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def walk(node):
    yield node
    for child in children(node):
        if child is not None:
            yield from walk(child)


def states(node):
    names = set()
    for state in node.getState().getStates():
        names.add(pyatspi.stateToString(state).replace(" ", "-"))
    return names


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i) for i in range(relation.getNTargets())]
    return []


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def describe(node):
    return f"{node.getRoleName()} {node.name!r} {sorted(states(node))}"


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.name == "quildor" and app.childCount:
            return app
    return None


def top_window(title):
    app = application()
    if app is None:
        return None
    for window in children(app):
        if window is not None and window.name == title and "showing" in states(window):
            return window
    return None


def controls(window):
    """The controls of a window that a screen reader stops at, in tree
    order: everything but the containers that only hold them."""
    skipped = {"filler", "panel", "scroll pane", "viewport"}
    return [node for node in walk(window) if node is not window and node.getRoleName() not in skipped]


def check(window, expected):
    """Each control as expected, in order: (role, name, states it has,
    states it has not[, check of the node])."""
    found = controls(window)
    shown = "\n  ".join(describe(node) for node in found)
    if len(found) != len(expected):
        failures.append(f"{window.name!r} has {len(found)} controls, not {len(expected)}:\n  {shown}")
        return
    for node, (role, name, has, has_not, *more) in zip(found, expected):
        node_states = states(node)
        if node.getRoleName() != role or node.name != name:
            failures.append(f"{window.name!r}: {describe(node)}, expected {role} {name!r}")
            continue
        missing = set(has) - node_states
        extra = set(has_not) & node_states
        if missing or extra:
            failures.append(f"{window.name!r}: {describe(node)}: lacks {sorted(missing)}, has {sorted(extra)}")
        for more_check in more:
            problem = more_check(node)
            if problem:
                failures.append(f"{window.name!r}: {describe(node)}: {problem}")


def labelled(label_name):
    def by_label(node):
        labels = [label.name for label in labelled_by(node)]
        return None if labels == [label_name] else f"labelled by {labels}, not [{label_name!r}]"
    return by_label


def showing_text(expected):
    def text(node):
        shown = text_of(node)
        return None if shown == expected else f"reads {shown!r}, not {expected!r}"
    return text


def x_window(title):
    def find():
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None
    return poll(f"X window {title!r}", find)


def keys(title, *pressed):
    """Gives the window titled TITLE the X focus, waits until it has it,
    and presses the keys."""
    window = x_window(title)

    def focused():
        now = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()
        if now == window:
            return True
        subprocess.run(["xdotool", "windowfocus", window], capture_output=True)
        return False
    poll(f"focus on {title!r}", focused)
    subprocess.run(["xdotool", "key", *pressed], check=True)


def gone(title):
    poll(f"end of {title!r}", lambda: top_window(title) is None)


ENABLED = ("enabled", "sensitive", "showing", "visible")
EDITABLE = ENABLED + ("editable", "focusable")
BUTTON = ENABLED + ("focusable",)


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        folder = os.path.realpath(folder)
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        window_process = subprocess.Popen([program], cwd=folder, env=environment)
        try:
            run(folder)
            keys(MAIN_TITLE, "alt+F4")
            status = window_process.wait(timeout=BOUND)
            if status != 0:
                failures.append(f"the window ended with {status}")
        finally:
            if window_process.poll() is None:
                window_process.kill()
                window_process.wait()
    if failures:
        print("accessible_tree: " + "\n\naccessible_tree: ".join(failures), file=sys.stderr)
        sys.exit(1)
    print("accessible_tree: the main window, the About box and a message box read as they should")


def run(folder):
    main = poll("main window in the accessible tree",
                lambda: (lambda w: w if w is not None and len(controls(w)) >= 14 else None)(top_window(MAIN_TITLE)))
    if main.getRoleName() != "frame" or "active" not in states(main):
        failures.append(f"the main window is {describe(main)}")
    check(main, [
        ("menu bar", "", ENABLED, ()),
        ("menu item", "File", ENABLED, ()),
        ("popup menu", "", ("enabled",), ()),
        ("menu item", "Exit", ("enabled", "sensitive"), ()),
        ("menu item", "Help", ENABLED, ()),
        ("popup menu", "", ("enabled",), ()),
        ("menu item", "About Quildor...", ("enabled", "sensitive"), ()),
        ("label", "Enter Filename for use by Rebar (*.inp)", ENABLED, ("focusable",)),
        ("text", "Enter Filename for use by Rebar (*.inp)", EDITABLE + ("focused",), ("read-only",),
         labelled("Enter Filename for use by Rebar (*.inp)"), showing_text("reinf.inp")),
        ("push button", "Browse", BUTTON, ()),
        ("label", "Rebar Project Description", ENABLED, ("focusable",)),
        ("text", "Rebar Project Description", EDITABLE, ("read-only", "focused"),
         labelled("Rebar Project Description"), showing_text("")),
        ("push button", "Convert Data", BUTTON, ()),
        ("label", "Filename from Mathcad: Reinf.prn", ENABLED, ("focusable",)),
        # The source box: shown, greyed, read only; never editable, never
        # focused.
        ("text", "Filename from Mathcad: Reinf.prn", ("showing", "visible", "read-only"),
         ("enabled", "sensitive", "editable", "focusable", "focused"),
         labelled("Filename from Mathcad: Reinf.prn"), showing_text(folder + "/reinf.prn")),
    ])

    keys(MAIN_TITLE, "alt+h", "Return")
    about = poll("About box", lambda: top_window("About Quildor"))
    if about.getRoleName() != "dialog":
        failures.append(f"the About box is {describe(about)}")
    check(about, [
        ("image", "", ENABLED, ("focusable",)),
        ("label", "Quildorv Application Version 2.2", ENABLED, ("focusable",)),
        ("push button", "OK", BUTTON + ("focused",), ()),
        ("label", "Program Converts Mathcad Rebar output for use in MicroStation Rebar program", ENABLED,
         ("focusable",)),
    ])
    keys("About Quildor", "Escape")
    gone("About Quildor")

    # No table in the folder: Convert Data says so.
    keys(MAIN_TITLE, "alt+v")
    box = poll("message box", lambda: top_window(BOX_TITLE))
    if box.getRoleName() not in ("alert", "dialog"):
        failures.append(f"the message box is {describe(box)}")
    check(box, [
        ("image", "", ENABLED, ("focusable",)),
        # Its text may be selected with the mouse, to be copied.
        ("label", "Cannot find REINF.PRN input file", ENABLED, ()),
        ("push button", "OK", BUTTON + ("focused",), ()),
    ])
    keys(BOX_TITLE, "Return")
    gone(BOX_TITLE)


if __name__ == "__main__":
    main()
