#!/usr/bin/env python3
"""Independent check of a drawing that tvrhost wrote, with ezdxf.

    check_result.py RESULT.dxf SOURCE.dxf SOURCE_HANDLE TEXT X Y [SOURCE_HANDLE TEXT X Y ...]

SOURCE.dxf is the drawing before the run; each SOURCE_HANDLE TEXT X Y names a label that the
run added: a copy of the label SOURCE_HANDLE carrying TEXT, anchored at (X, Y), in the order
the run added them. Checks that RESULT.dxf reads and audits clean, keeps every entity of
SOURCE.dxf, and holds exactly these new entities, each with its source's type, layer, style
and height, in model space (also when the source is in a block), with a handle below
$HANDSEED that no other object of the file has. Prints "ok" or the first failure and exits 1.
"""
import math
import sys

import ezdxf


def fail(message):
    print(message)
    sys.exit(1)


def anchor(entity):
    if entity.dxftype() == "MTEXT":
        return entity.dxf.insert
    justified = entity.dxf.get("halign", 0) != 0 or entity.dxf.get("valign", 0) != 0
    return entity.dxf.align_point if justified else entity.dxf.insert


def text_of(entity):
    return entity.text if entity.dxftype() == "MTEXT" else entity.dxf.text


def height_of(entity):
    return entity.dxf.char_height if entity.dxftype() == "MTEXT" else entity.dxf.height


def check_label(result, source, label, source_handle, text, x, y):
    original = source.entitydb[source_handle]
    where = f"new label {label.dxf.handle}"
    if label.dxftype() != original.dxftype():
        fail(f"{where}: type {label.dxftype()}, source is {original.dxftype()}")
    if text_of(label) != text:
        fail(f"{where}: text {text_of(label)!r}, expected {text!r}")
    point = anchor(label)
    if not (math.isclose(point[0], float(x), abs_tol=1e-9) and
            math.isclose(point[1], float(y), abs_tol=1e-9)):
        fail(f"{where}: anchored at {tuple(point)}, expected ({x}, {y})")
    for name in ("layer", "style"):
        if label.dxf.get(name) != original.dxf.get(name):
            fail(f"{where}: {name} {label.dxf.get(name)!r}, source has "
                 f"{original.dxf.get(name)!r}")
    if height_of(label) != height_of(original):
        fail(f"{where}: height {height_of(label)}, source has {height_of(original)}")
    if int(label.dxf.handle, 16) >= int(result.header["$HANDSEED"], 16):
        fail(f"{where}: handle not below $HANDSEED {result.header['$HANDSEED']}")
    if label not in result.modelspace():
        fail(f"{where}: not in model space")


def handle_count(path, handle):
    """How many times the file gives handle as an object's handle (group 5, or DIMSTYLE's 105)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.strip() for line in f]
    return sum(1 for code, value in zip(lines[0::2], lines[1::2])
               if code in ("5", "105") and value == handle)


def main():
    result_path, source_path = sys.argv[1:3]
    expected = [sys.argv[i:i + 4] for i in range(3, len(sys.argv), 4)]
    result = ezdxf.readfile(result_path)
    auditor = result.audit()
    if auditor.has_errors or auditor.has_fixes:
        fail(f"audit: {len(auditor.errors)} errors, {len(auditor.fixes)} fixes: "
             + "; ".join(e.message for e in auditor.errors + auditor.fixes))
    source = ezdxf.readfile(source_path)

    # ezdxf makes objects that a file lacks (a SEQEND for an INSERT without attributes, a
    # missing handle) with handles from $HANDSEED on; only handles below it are the file's.
    def entities(doc):
        seed = int(doc.header["$HANDSEED"], 16)
        return {(e.dxf.handle, e.dxftype()) for e in doc.entitydb.values()
                if int(e.dxf.handle, 16) < seed}
    before, after = entities(source), entities(result)
    if before - after:
        fail(f"entities lost: {sorted(before - after)}")
    new = sorted((result.entitydb[handle] for handle, _ in after - before),
                 key=lambda e: int(e.dxf.handle, 16))
    if len(new) != len(expected):
        fail(f"expected {len(expected)} new entities, got {len(new)}: "
             f"{[e.dxftype() + ' ' + e.dxf.handle for e in new]}")
    for label, (source_handle, text, x, y) in zip(new, expected):
        check_label(result, source, label, source_handle, text, x, y)
        if handle_count(result_path, label.dxf.handle) != 1:
            fail(f"new label {label.dxf.handle}: the handle is used "
                 f"{handle_count(result_path, label.dxf.handle)} times")
    print("ok")


if __name__ == "__main__":
    main()
