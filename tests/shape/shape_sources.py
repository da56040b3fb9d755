"""What both layer checks share: the program's source files, their #include lines, the verdict."""

import os
import re

# The program's own folders (tests, tools, benchmarks, fuzzers and the installer helper stand outside
# the layers).
SOURCE_FOLDERS = ("app", "login", "service", "tunnel", "devices", "settings", "layout", "device_models", "common",
                  "platform")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp")

_INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def source_files(root):
    """Every source file of the program's folders, as paths relative to `root`, sorted."""
    found = []
    for folder in SOURCE_FOLDERS:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders.sort()
            for name in files:
                if name.endswith(SOURCE_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(directory, name), root))
    if not found:
        # A wrong root would otherwise pass every check.
        raise SystemExit(f"no source files of the program under {root}")
    return sorted(found)


def includes(root, path):
    """(line number, '<' or '"', the included name) for each #include of the file."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = _INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def report(offences, what_to_do, all_well):
    """Prints each offence and then what to do about them, or `all_well`; the exit status."""
    for line in offences:
        print(line)
    if offences:
        print(f"{len(offences)} {what_to_do}")
        return 1
    print(all_well)
    return 0
