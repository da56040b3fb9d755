#!/usr/bin/env python3
"""Fails when an include runs from a lower layer of the program to a higher one, or from a
subsystem's core/ folder to its window/ folder.

Each #include "x.h" is resolved to the file it names: the includer's own folder first (as the
compiler does), otherwise the one file of that name in the program's folders (includes are bare
names, found through each library's include folders). A name that two folders hold is an error too:
which file it means would depend on the include path.

usage: layer_includes.py SOURCE_ROOT
"""

import collections
import os
import sys

from shape_sources import includes, report, source_files

# Lowest first; a folder may include from its own layer and the layers below. The top-level
# CMakeLists.txt and docs/architecture.md (checked by test_shape_checks.py) draw the same picture:
# app -> login -> (service, tunnel, devices, settings) -> (layout, device_models, common, platform);
# within the lowest, the layout builds the device views over device_models, both speak common's
# vocabulary, and platform (plain C++) stands on nothing.
LAYERS = (
    ("platform",),
    ("common",),
    ("device_models",),
    ("layout",),
    ("service", "tunnel", "devices", "settings"),
    ("login",),
    ("app",),
)
LAYER_OF = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}


def half(path):
    """'core' or 'window' for a file of <subsystem>/core/ or <subsystem>/window/, else None."""
    parts = path.split(os.sep)
    return parts[1] if len(parts) > 2 and parts[1] in ("core", "window") else None


def offences(root):
    files = source_files(root)
    by_name = collections.defaultdict(list)
    for path in files:
        by_name[os.path.basename(path)].append(path)
    for path in files:
        top = path.split(os.sep)[0]
        for number, bracket, name in includes(root, path):
            if bracket != '"':
                continue
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            if beside in by_name.get(os.path.basename(name), ()):
                target = beside
            else:
                candidates = by_name.get(os.path.basename(name), [])
                if not candidates:
                    continue  # a generated or a system header
                if len(candidates) > 1:
                    yield f'{path}:{number}: #include "{name}" names {len(candidates)} files: {", ".join(candidates)}'
                    continue
                target = candidates[0]
            target_top = target.split(os.sep)[0]
            if LAYER_OF[target_top] > LAYER_OF[top]:
                yield (f'{path}:{number}: #include "{name}" reaches up from {top}/ to {target_top}/ ({target}): '
                       f"{top}/ may include only from {', '.join(layers_below(top))}")
            elif target_top == top and half(path) == "core" and half(target) == "window":
                yield f'{path}:{number}: #include "{name}" reaches from {top}/core/ into its window part ({target})'


def layers_below(top):
    return [folder + "/" for folders in LAYERS[: LAYER_OF[top] + 1] for folder in folders]


def main(argv):
    if len(argv) != 2:
        print("usage: layer_includes.py SOURCE_ROOT", file=sys.stderr)
        return 2
    return report(list(offences(argv[1])),
                  'include(s) against the layers (see docs/architecture.md, "Layer checks")',
                  "every include runs down the layers")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
