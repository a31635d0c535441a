#!/usr/bin/env python3
r"""Independent checks of DXF files with ezdxf, for the DXF tests.

show FILE HANDLE ORIGINAL
    Opens FILE with ezdxf and prints one line about the entity with that handle, fields
    separated by tabs: type, text (MTEXT: raw contents), insertion x, y, z, layer, style,
    height, "model" or "other" (its layout), how many records of the file carry the handle,
    and "audit: clean" when ezdxf's audit finds nothing in FILE that it does not find in
    ORIGINAL, the drawing FILE was made from (else "audit:" and the findings).
    ezdxf 0.18 leaves \U+XXXX escapes undecoded; the texts shown have them decoded.
make FOLDER
    Writes ezdxf_r12.dxf, ezdxf_r2000.dxf and ezdxf_r2018.dxf into FOLDER, each with TEXT and
    MTEXT labels in model space, paper space and a block, and beside each a listing
    FILE.labels: one label a line, fields separated by tabs: handle, type, x, y, layer, style,
    height, model/other, text.
"""
import collections
import os
import re
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment
from ezdxf.lldxf.tagger import ascii_tags_loader


def count_handle(path, handle):
    with open(path, encoding="utf-8", errors="surrogateescape") as stream:
        return sum(1 for tag in ascii_tags_loader(stream)
                   if tag.code in (5, 105) and tag.value.strip().upper() == handle.upper())


def decode_escapes(text):
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)


def audit_findings(doc):
    # Without handles: ezdxf numbers what it makes up while loading (an R12 drawing's missing
    # SEQEND handles) from $HANDSEED, which a new label raises.
    auditor = doc.audit()
    return collections.Counter(re.sub(r"#[0-9A-Fa-f]+", "#", entry.message)
                               for entry in auditor.errors + auditor.fixes)


def describe(entity, in_model):
    text = entity.text if entity.dxftype() == "MTEXT" else entity.dxf.text
    height = entity.dxf.char_height if entity.dxftype() == "MTEXT" else entity.dxf.height
    insert = entity.dxf.insert
    return [entity.dxftype(), text, repr(insert.x), repr(insert.y), repr(insert.z),
            entity.dxf.layer, entity.dxf.get("style", "Standard"), repr(height),
            "model" if in_model else "other"]


def show(path, handle, original):
    doc = ezdxf.readfile(path)
    entity = doc.entitydb.get(handle.upper())
    if entity is None:
        print("no entity with handle " + handle)
        return 1
    in_model = entity.dxf.owner == doc.modelspace().block_record_handle
    fields = describe(entity, in_model)
    fields[1] = decode_escapes(fields[1])
    findings = audit_findings(doc) - audit_findings(ezdxf.readfile(original))
    fields += [str(count_handle(path, handle)),
               "audit: " + ("; ".join(sorted(findings)) if findings else "clean")]
    print("\t".join(fields))
    return 0


def make(folder):
    for name, version in (("ezdxf_r12", "R12"), ("ezdxf_r2000", "R2000"),
                          ("ezdxf_r2018", "R2018")):
        doc = ezdxf.new(version, setup=True)
        doc.layers.add("LABELS")
        msp = doc.modelspace()
        msp.add_line((0, 0), (100, 0))
        msp.add_text("K1+200.50", dxfattribs={
            "layer": "LABELS", "height": 2.5, "style": "OpenSans", "rotation": 30,
        }).set_placement((10, 20), align=TextEntityAlignment.MIDDLE_CENTER)
        msp.add_text("桩号 K1+050 ÄÖ", dxfattribs={"height": 3.5}).set_placement((1.25, 2.5))
        if version != "R12":
            msp.add_mtext("{\\fSimSun|b0;K2+100}\\P第二行 " + "x" * 300, dxfattribs={
                "char_height": 2, "width": 50, "attachment_point": 5, "insert": (30, 40),
                "style": "OpenSans", "layer": "LABELS",
            })
        doc.layout("Layout1").add_text("PAPER", dxfattribs={"height": 1}).set_placement((5, 5))
        doc.blocks.new("TAG").add_text("IN BLOCK", dxfattribs={"height": 1})
        path = os.path.join(folder, name + ".dxf")
        doc.saveas(path)

        model = doc.modelspace().block_record_handle
        with open(path + ".labels", "w", encoding="utf-8") as listing:
            for block in doc.blocks:
                for entity in block:
                    if entity.dxftype() in ("TEXT", "MTEXT"):
                        fields = describe(entity, entity.dxf.owner == model)
                        row = [entity.dxf.handle] + [fields[0]] + fields[2:4] + fields[5:] + [
                            fields[1]]
                        listing.write("\t".join(row) + "\n")
    return 0


def main(argv):
    if len(argv) == 5 and argv[1] == "show":
        return show(argv[2], argv[3], argv[4])
    if len(argv) == 3 and argv[1] == "make":
        return make(argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
