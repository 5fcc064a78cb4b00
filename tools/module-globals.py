#!/usr/bin/env python3
"""List globals that a header exports but only one source file of code/ uses.

Such a global is module state: it belongs `static` in its source or in the
module's internal header (`*_internal.h`, which this check does not read).
The known ones are listed in tools/module-globals.baseline while they are
being moved; the check fails when a global not in that list turns up, so
that no new one is added.

    tools/module-globals.py            check against the baseline
    tools/module-globals.py --list     print every such global and its user
    tools/module-globals.py --update   rewrite the baseline from the code
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BASELINE = os.path.join(ROOT, "tools", "module-globals.baseline")

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def strip(text):
    return STRING.sub('""', COMMENT.sub(" ", text))


def extern_names(header_text):
    """Names of the variables a header declares `extern` (not functions)."""
    names = []
    for stmt in re.finditer(r"^\s*extern\s+(?!\"C\")([^;{}]*);", header_text, re.M):
        decl = stmt.group(1)
        # A function declaration or a function pointer is not module state
        # of the kind this check is about.
        if "(" in decl:
            continue
        for part in decl.split(","):
            part = part.split("=")[0]
            part = re.sub(r"\[[^\]]*\]", "", part).strip()
            ids = IDENT.findall(part)
            if ids:
                names.append(ids[-1])
    return names


def scan():
    sources = {}
    headers = {}
    for base, _dirs, files in os.walk(os.path.join(ROOT, "code")):
        for name in files:
            path = os.path.join(base, name)
            rel = os.path.relpath(path, ROOT)
            if name.endswith((".cpp", ".h")):
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = strip(f.read())
                sources[rel] = set(IDENT.findall(text))
                # A module's internal header is where such state belongs:
                # only the module and its tests include it.
                if name.endswith(".h") and not name.endswith("_internal.h"):
                    headers[rel] = text
    single = {}
    for header, text in sorted(headers.items()):
        for name in extern_names(text):
            users = [f for f, ids in sources.items() if f != header and name in ids]
            if len(users) <= 1:
                single[name] = users[0] if users else "(none)"
    return single


def main(argv):
    single = scan()
    if "--list" in argv:
        for name in sorted(single):
            print(f"{name}\t{single[name]}")
        return 0
    if "--update" in argv:
        with open(BASELINE, "w") as f:
            f.write("# Exported globals used by one source file only (module state still\n")
            f.write("# to be made private); tools/module-globals.py fails on any other.\n")
            for name in sorted(single):
                f.write(name + "\n")
        print(f"{len(single)} names written to {os.path.relpath(BASELINE, ROOT)}")
        return 0
    known = set()
    if os.path.exists(BASELINE):
        with open(BASELINE) as f:
            known = {l.strip() for l in f if l.strip() and not l.startswith("#")}
    new = sorted(n for n in single if n not in known)
    gone = sorted(n for n in known if n not in single)
    if gone:
        print("module-globals: no longer single-user (remove from the baseline): "
              + ", ".join(gone))
    if new:
        print("module-globals: exported globals used by one source file only;")
        print("make them static in that file or move them to the module's internal header:")
        for name in new:
            print(f"  {name}\t{single[name]}")
        return 1
    print(f"module-globals: {len(single)} known single-user globals, none new")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
