#!/usr/bin/python3
"""Reads the program's accessible tree over the AT-SPI bus, as a screen
reader does. accessible_window.sh runs it; each command waits (up to 20 s)
for what it looks for and exits 1 with a message when it does not come.

  atspi_tree.py registry           starts the bus's registry (asks it once)
  atspi_tree.py app NAME           the application NAME is on the bus
  atspi_tree.py showing ROLE NAME  an object of that role and name shows
  atspi_tree.py hidden ROLE NAME   none of that role and name shows (at once)
  atspi_tree.py light ROLE PREFIX  a light (object named shp... in the
                                   program) is showing, with that role and a
                                   name that starts with PREFIX
  atspi_tree.py check              every text object has a name; the three
                                   lights read as labels; the editable combo
                                   boxes and their texts, the logs and the
                                   counters carry the names a reader hears
"""
import sys
import time

import pyatspi

APP = "quorvane"
WAIT = 20.0


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find):
    """Calls find() until it gives something other than None."""
    end = time.monotonic() + WAIT
    while True:
        try:
            found = find()
        except Exception:  # the tree changes while it is read
            found = None
        if found is not None:
            return found
        if time.monotonic() > end:
            fail("no " + what)
        time.sleep(0.1)


def application(name=APP):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def walk(obj):
    yield obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def describe(obj):
    return "%s %r" % (obj.getRoleName(), obj.name)


def lights(app):
    """The three lights: the labels beside which no caption stands, found by
    where they lie in the tree (the client tab's frame, after the remote
    host's box)."""
    for frame in walk(app):
        if frame.getRole() != pyatspi.ROLE_FRAME:
            continue
        names = [frame.getChildAtIndex(i).name for i in range(frame.childCount)]
        if "Remote IP" in names and "Remote port" in names:
            start = names.index("Remote IP") + 2  # the label, then its box
            return [frame.getChildAtIndex(i) for i in range(start, start + 3)]
    return None


def showing_object(role, name):
    def find():
        for obj in walk(application()):
            if obj.getRoleName() == role and obj.name == name and showing(obj):
                return obj
        return None

    wait_for("%s %r showing" % (role, name), find)


def hidden_object(role, name):
    for obj in walk(wait_for("application " + APP, application)):
        if obj.getRoleName() == role and obj.name == name and showing(obj):
            fail("%s %r shows" % (role, name))


def light(role, prefix):
    def find():
        for obj in lights(application()) or []:
            if showing(obj) and obj.getRoleName() == role and obj.name.startswith(prefix):
                return obj
        return None

    found = wait_for("light showing as %s %r..." % (role, prefix), find)
    print("light: " + describe(found))


def check():
    app = wait_for("application " + APP, application)
    problems = []
    texts = 0
    for obj in walk(app):
        # A text object: a box a user reads or types in, or a label's text.
        if obj.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
                             pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_LABEL):
            texts += 1
            if not obj.name.strip():
                parent = obj.parent
                problems.append("text object without a name: %s in %s"
                                % (describe(obj), describe(parent) if parent else "?"))
    found = lights(app)
    if not found:
        problems.append("no lights in the client tab's frame")
    else:
        expected = ["connected", "connecting", None]
        for obj, name in zip(found, expected):
            if obj.getRole() != pyatspi.ROLE_LABEL:
                problems.append("light is not a label: " + describe(obj))
            if name is not None and obj.name != name:
                problems.append("light %s, want %r" % (describe(obj), name))
            print("light: " + describe(obj))
    combos = {}
    for obj in walk(app):
        if obj.getRole() == pyatspi.ROLE_COMBO_BOX:
            inner = [obj.getChildAtIndex(i) for i in range(obj.childCount)]
            combos[obj.name] = [c.name for c in inner if c.getRole() == pyatspi.ROLE_TEXT]
    for name in ("Parameters", "Terminator"):
        if combos.get(name) != [name]:
            problems.append("editable combo box %r: its text is named %r"
                            % (name, combos.get(name)))
    names = {obj.name for obj in walk(app)}
    for name in ("Serial port log", "Serial data received", "Client log",
                 "Client data received", "Server log", "Bytes received",
                 "Bytes not yet read"):
        if name not in names:
            problems.append("nothing named %r" % name)
    print("text objects: %d, combo boxes: %s" % (texts, combos))
    if problems:
        fail("\n  ".join(problems))


def main(argv):
    if len(argv) == 2 and argv[1] == "registry":
        pyatspi.Registry.getDesktop(0).childCount
    elif len(argv) == 3 and argv[1] == "app":
        wait_for("application " + argv[2], lambda: application(argv[2]))
    elif len(argv) == 4 and argv[1] == "showing":
        showing_object(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "hidden":
        hidden_object(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "light":
        light(argv[2], argv[3])
    elif len(argv) == 2 and argv[1] == "check":
        check()
    else:
        fail("usage: " + __doc__)


if __name__ == "__main__":
    main(sys.argv)
