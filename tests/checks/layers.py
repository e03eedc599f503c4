#!/usr/bin/env python3
"""The layers of the program and the includes they may make.

Each folder of the program is a layer; a file may include the files of its
own folder and of the folders its layer lists below, nothing else. The
layers run from platform/ at the bottom to shell/ at the top, and no two
folders reach each other both ways. A lower layer that must call a higher
one is handed a callback instead (the status bar's line, the list's View
command). The few modules that fill a window of a higher layer by design
stand, with their reason, in REACHES.

Usage: layers.py [ROOT]   (default: the source tree this file is in)
Prints each include outside the table and exits 1, or prints the verdict.
"""
import os
import re
import sys

# folder: the folders its files may include, besides its own.
LAYERS = {
    "platform": [],
    "records": ["platform"],
    "screens": ["records", "platform"],
    "list": ["screens", "records", "platform"],
    "setup": ["list", "screens", "records", "platform"],
    "workflow": ["setup", "list", "screens", "records", "platform"],
    "reports": ["setup", "list", "screens", "records", "platform"],
    "shell": ["workflow", "reports", "setup", "list", "screens", "records", "platform"],
    # The command-line tools and the benchmarks use the program from outside.
    "tools": ["setup", "list", "screens", "records", "platform"],
    "bench": ["shell", "setup", "list", "screens", "records", "platform"],
}

# (module, window): a module of a lower layer that fills a window by design.
REACHES = {
    ("records/fxwl_form.cpp", "screens/pr.h"): "the form transfer fills the data form",
    ("records/fxwl_form.cpp", "screens/editwin.h"): "the checks of a save show a missing text",
    ("records/fxwl_form.cpp", "screens/poplist.h"): "the pick list opens for a form field",
    ("records/fxwl2.cpp", "screens/pr.h"): "an edit clears the data form and places it",
    ("records/fxwl2.cpp", "screens/editwin.h"): "an edit places the text window",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def table_faults():
    """Edges of the table itself that break the layering."""
    faults = []
    for folder, below in LAYERS.items():
        for other in below:
            if other not in LAYERS:
                faults.append(f"{folder} lists the unknown folder {other}")
            elif folder in LAYERS[other]:
                faults.append(f"{folder} and {other} reach each other both ways")
    # A cycle through several folders is as bad as a pair.
    state = {}

    def visit(folder, path):
        if state.get(folder) == "open":
            faults.append("the layers run in a circle: " + " -> ".join(path + [folder]))
            return
        if state.get(folder) == "done":
            return
        state[folder] = "open"
        for other in LAYERS.get(folder, []):
            visit(other, path + [folder])
        state[folder] = "done"

    for folder in LAYERS:
        visit(folder, [])
    return faults


def include_faults(root):
    """Includes of the tree that the table does not allow."""
    faults = []
    for folder in LAYERS:
        top = os.path.join(root, folder)
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                source = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    target = included.split("/")[0]
                    if "/" not in included or target == folder or target not in LAYERS:
                        continue
                    if target in LAYERS[folder] or (source, included) in REACHES:
                        continue
                    faults.append(f"{source} includes {included}: {folder}/ may not reach {target}/")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    faults = table_faults() + include_faults(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} includes outside the layers")
        return 1
    print("every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
