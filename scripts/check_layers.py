#!/usr/bin/env python3
"""Checks that no source file includes a layer that src/README.md's table does
not let its layer use.

    scripts/check_layers.py [source root]

Each row of the table names a folder of src/ and, in its "may use" column, the
layers it may include: folder names, "everything above" (every folder of the
rows above), and backticked file paths (`platform/x.h`), which allow only those
files of that folder. A layer may also use whatever the layers it names may
use. Every `#include "folder/..."` of a file under src/<folder>/ whose folder is
another layer must be allowed. Offending lines are printed as file:line; the
exit status is 1 when there is one, 2 when the table cannot be read.
"""
import re
import sys
from pathlib import Path

root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
src = root / "src"

rows = []  # (layer, may-use text), in table order
for line in (src / "README.md").read_text(encoding="utf-8").splitlines():
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) == 3 and re.fullmatch(r"`[a-z_]+/`", cells[0]):
        rows.append((cells[0].strip("`/"), cells[2]))
if not rows:
    print(f"{src / 'README.md'}: no table of layers found")
    sys.exit(2)
layers = [name for name, _ in rows]

direct = {}  # layer -> set of layers
only_files = {}  # layer -> {used layer: set of allowed files}
for i, (name, text) in enumerate(rows):
    files = re.findall(r"`([a-z_]+)/([A-Za-z0-9_./]+)`", text)
    words = set(re.findall(r"[a-z_]+", re.sub(r"`[^`]*`", " ", text)))
    used = {layer for layer in layers if layer in words}
    if "everything above" in text:
        used |= set(layers[:i])
    for layer, file in files:
        used.add(layer)
        only_files.setdefault(name, {}).setdefault(layer, set()).add(f"{layer}/{file}")
    direct[name] = used - {name}


def closure(layer, seen=None):
    seen = set() if seen is None else seen
    for used in direct.get(layer, ()):
        if used not in seen:
            seen.add(used)
            closure(used, seen)
    return seen


include = re.compile(r'^\s*#\s*include\s+"(([a-z_]+)/[^"]+)"')
problems = 0
for layer in layers:
    allowed = closure(layer)
    for path in sorted((src / layer).rglob("*")):
        if path.suffix not in (".h", ".cpp", ".hpp", ".c") or not path.is_file():
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = include.match(line)
            if not m or m.group(2) == layer or m.group(2) not in layers:
                continue
            target, used = m.group(1), m.group(2)
            files = only_files.get(layer, {}).get(used)
            if used in allowed and (files is None or any(target == f or (f.endswith("/") and target.startswith(f)) for f in files)):
                continue
            may = ", ".join(sorted(allowed)) or "no other layer"
            print(f"{path.relative_to(root)}:{number}: {layer}/ may not include {target} (it may use: {may})")
            problems += 1
if problems:
    print(f"{problems} include(s) against the layers of src/README.md")
    sys.exit(1)
print(f"layers: {len(layers)} checked, no include against src/README.md")
