#!/usr/bin/env python3
"""Independent check of a drawing that tvrhost wrote, with ezdxf.

    check_result.py RESULT.dxf SOURCE.dxf SOURCE_HANDLE TEXT X Y

SOURCE.dxf is the drawing before the run and SOURCE_HANDLE the label that was copied. Checks
that RESULT.dxf reads strictly and audits clean, keeps every entity of SOURCE.dxf, and holds
exactly one new entity: a label of the source's type, layer, style and height, carrying TEXT,
anchored at (X, Y), with a handle below $HANDSEED. Prints "ok" or the first failure and exits 1.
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


def main():
    result_path, source_path, source_handle, text, x, y = sys.argv[1:7]
    result = ezdxf.readfile(result_path)
    auditor = result.audit()
    if auditor.has_errors or auditor.has_fixes:
        fail(f"audit: {len(auditor.errors)} errors, {len(auditor.fixes)} fixes: "
             + "; ".join(e.message for e in auditor.errors + auditor.fixes))
    source = ezdxf.readfile(source_path)
    # ezdxf gives an INSERT without attributes a SEQEND of its own, with the next handle of
    # $HANDSEED; those are not in either file.
    def entities(doc):
        return {(e.dxf.handle, e.dxftype()) for e in doc.entitydb.values()
                if e.dxftype() != "SEQEND"}
    before, after = entities(source), entities(result)
    if before - after:
        fail(f"entities lost: {sorted(before - after)}")
    new = [result.entitydb[handle] for handle, _ in after - before]
    if len(new) != 1:
        fail(f"expected one new entity, got {len(new)}: {[e.dxftype() for e in new]}")
    label = new[0]
    original = source.entitydb[source_handle]
    if label.dxftype() != original.dxftype():
        fail(f"type {label.dxftype()}, source is {original.dxftype()}")
    if text_of(label) != text:
        fail(f"text {text_of(label)!r}, expected {text!r}")
    point = anchor(label)
    if not (math.isclose(point[0], float(x), abs_tol=1e-9) and
            math.isclose(point[1], float(y), abs_tol=1e-9)):
        fail(f"anchored at {tuple(point)}, expected ({x}, {y})")
    for name in ("layer", "style"):
        if label.dxf.get(name) != original.dxf.get(name):
            fail(f"{name} {label.dxf.get(name)!r}, source has {original.dxf.get(name)!r}")
    if height_of(label) != height_of(original):
        fail(f"height {height_of(label)}, source has {height_of(original)}")
    if label.dxf.owner != original.dxf.owner:
        fail(f"owner {label.dxf.owner}, source has {original.dxf.owner}")
    handseed = int(result.header["$HANDSEED"], 16)
    if int(label.dxf.handle, 16) >= handseed:
        fail(f"handle {label.dxf.handle} not below $HANDSEED {handseed:X}")
    if label not in result.modelspace():
        fail("new label is not in model space")
    print("ok")


if __name__ == "__main__":
    main()
