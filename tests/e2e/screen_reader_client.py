#!/usr/bin/python3
"""A small assistive-technology client for the end-to-end tests: it finds the running PellucorViewer
on the AT-SPI bus and does what a screen reader does with it, one command per run.

  walk                      every control that is on screen (showing) must have a role and a name;
                            prints "controls N", or the faulty ones and exits 1
  names ROLE                the names of the showing objects of that role (e.g. "push button"), one a line
  press NAME                the object of that name on screen: its first action ("Press", "Toggle" ...)
  state NAME                "enabled" or "disabled" for the object of that name on screen
  description NAME          its description
  focus                     "ROLE<TAB>NAME" of the object that has the keyboard focus
  set-focus NAME            gives the object of that name on screen the keyboard focus
  listen FILE               appends "EVENT<TAB>NAME<TAB>VALUE" for every change of a name or a
                            description, and every alert, until it is ended
"""

import sys
import time

import pyatspi
from gi.repository import GLib

APP_NAME = "PellucorViewer"

# Roles of the things a user works: each must have a name. Containers (panels, fillers, group
# boxes, the pages' filler), labels and scroll bars are not controls.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_LIST,
    pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TABLE_CELL,
    pyatspi.ROLE_TABLE_ROW_HEADER,
    pyatspi.ROLE_TABLE_COLUMN_HEADER,
    pyatspi.ROLE_ROW_HEADER,
    pyatspi.ROLE_COLUMN_HEADER,
    pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_PAGE_TAB_LIST,
    pyatspi.ROLE_PROGRESS_BAR,
    pyatspi.ROLE_LINK,
    pyatspi.ROLE_MENU_ITEM,
}


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for app in desktop:
            if app is not None and app.name == APP_NAME:
                return app
        time.sleep(0.1)
    sys.exit("no application %s on the AT-SPI bus" % APP_NAME)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk_showing(node, path=()):
    """Every showing object under node (node included), with the path of names to it."""
    try:
        role, name = node.getRoleName(), node.name
    except Exception:
        return
    here = path + ("%s '%s'" % (role, name),)
    yield node, here
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is not None and showing(child):
            yield from walk_showing(child, here)


def find(name):
    for node, _ in walk_showing(application()):
        if node.name == name and showing(node):
            return node
    sys.exit("nothing named %r on screen" % name)


def walk():
    faults, controls, roles = [], 0, {}
    for node, path in walk_showing(application()):
        role = node.getRole()
        if role not in CONTROL_ROLES:
            continue
        # A table cell without text is an empty cell: not a control unless it can be focused.
        if role == pyatspi.ROLE_TABLE_CELL and not node.getState().contains(pyatspi.STATE_FOCUSABLE):
            continue
        controls += 1
        roles[node.getRoleName()] = roles.get(node.getRoleName(), 0) + 1
        if role == pyatspi.ROLE_INVALID or role == pyatspi.ROLE_UNKNOWN or not node.name.strip():
            faults.append(" > ".join(path))
    for fault in faults:
        print("without a name:", fault)
    for name in sorted(roles):
        print("%5d %s" % (roles[name], name))
    print("controls", controls)
    return 1 if faults or controls == 0 else 0


def names(role_name):
    for node, _ in walk_showing(application()):
        if node.getRoleName() == role_name:
            print(node.name)
    return 0


def press(name):
    node = find(name)
    action = node.queryAction()
    if action.nActions < 1:
        sys.exit("%r has no action" % name)
    action.doAction(0)
    return 0


def state(name):
    print("enabled" if find(name).getState().contains(pyatspi.STATE_ENABLED) else "disabled")
    return 0


def description(name):
    print(find(name).description)
    return 0


def focus():
    # The tab bar marks its current tab focused whether or not it has the focus: a tab counts only
    # where nothing else has the focus.
    found = [node for node, _ in walk_showing(application()) if node.getState().contains(pyatspi.STATE_FOCUSED)]
    others = [node for node in found if node.getRole() != pyatspi.ROLE_PAGE_TAB]
    for node in (others or found)[-1:]:
        print("%s\t%s" % (node.getRoleName(), node.name))
    return 0


def set_focus(name):
    if not find(name).queryComponent().grabFocus():
        sys.exit("%r did not take the focus" % name)
    return 0


def listen(path):
    out = open(path, "a", buffering=1)

    def record(event):
        try:
            source = event.source.name
        except Exception:
            source = "?"
        value = event.any_data if isinstance(event.any_data, str) else ""
        if event.type.startswith("object:property-change:accessible-description"):
            value = value or event.source.description
        out.write("%s\t%s\t%s\n" % (event.type, source, value))

    application()  # the program is there before anything is listened to
    for kind in ("object:property-change:accessible-name", "object:property-change:accessible-description",
                 "object:announcement", "object:state-changed:showing"):
        pyatspi.Registry.registerEventListener(record, kind)
    out.write("listening\t\t\n")
    loop = GLib.MainLoop()
    loop.run()
    return 0


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    command, args = argv[1], argv[2:]
    commands = {"walk": walk, "names": names, "press": press, "state": state, "description": description,
                "focus": focus, "set-focus": set_focus, "listen": listen}
    if command not in commands:
        sys.exit(__doc__)
    return commands[command](*args)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
