#!/usr/bin/env python3
"""Fails when a file of a widget-free library includes a widget header in any form.

Widget-free: common/, platform/, service/, device_models/ and every core/ folder of a subsystem
(tunnel/core/, login/core/, ...). A widget header is any header of Qt's QtWidgets include folder,
named bare (<QWidget>, <qwidget.h>) or through the module (<QtWidgets/QWidget>, <QtWidgets>), and
any form uic generates (ui_*.h). Linking matters less than it seems: Qt Core's include path reaches
<QtWidgets/...> even in a library that does not link Qt Widgets.

usage: widget_free_includes.py SOURCE_ROOT QTWIDGETS_INCLUDE_FOLDER [OTHER_QT_INCLUDE_FOLDER...]
The other Qt folders (QtCore, QtGui, ...) name headers that are not widget headers even if the
QtWidgets folder had one of the same name.
"""

import os
import sys

from shape_sources import includes, report, source_files

WIDGET_FREE_FOLDERS = ("common", "platform", "service", "device_models")


def is_widget_free(path):
    parts = path.split(os.sep)
    return parts[0] in WIDGET_FREE_FOLDERS or "core" in parts[1:-1]


def widget_headers(widgets_folder, other_folders):
    names = set(os.listdir(widgets_folder))
    for folder in other_folders:
        if os.path.isdir(folder):
            names -= set(os.listdir(folder))
    return names


def widget_include(name, headers):
    """Why the included `name` is a widget header, or None."""
    if name == "QtWidgets" or name.startswith("QtWidgets/"):
        return "Qt Widgets module"
    base = os.path.basename(name)
    if base in headers:
        return "header of Qt Widgets"
    if base.startswith("ui_") and base.endswith(".h"):
        return "uic form"
    return None


def offences(root, widgets_folder, other_folders=()):
    headers = widget_headers(widgets_folder, other_folders)
    if not headers:
        raise SystemExit(f"widget_free_includes: no headers in {widgets_folder}")
    for path in source_files(root):
        if not is_widget_free(path):
            continue
        for number, bracket, name in includes(root, path):
            why = widget_include(name, headers)
            if why:
                closing = ">" if bracket == "<" else '"'
                yield f"{path}:{number}: #include {bracket}{name}{closing}: {why} in a widget-free library"


def main(argv):
    if len(argv) < 3:
        print("usage: widget_free_includes.py SOURCE_ROOT QTWIDGETS_INCLUDE_FOLDER [OTHER_QT_INCLUDE_FOLDER...]",
              file=sys.stderr)
        return 2
    return report(list(offences(argv[1], argv[2], argv[3:])),
                  "widget include(s) in widget-free code: move the code to the window part",
                  "widget-free libraries include no widget header")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
