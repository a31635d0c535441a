#!/usr/bin/env python3
"""Makes a large DXF drawing for the benchmarks: a road plan of R2018 (UTF-8) with the given
number of entities in model space (default 500000, about 100 MB): chainage labels as TEXT
(some justified) and MTEXT with Chinese text and format codes, and LINE and LWPOLYLINE
entities around them.

usage: make_large_drawing.py OUTPUT.dxf [ENTITIES]
       make_large_drawing.py --tiny-groups OUTPUT.dxf GROUPS

With --tiny-groups, the drawing is an ENTITIES section of GROUPS groups as small as they come:
POINT entities of one layer group each, the worst case for memory spent per record.

ezdxf writes the drawing's frame (header, tables, objects); the entities are written here
directly, since making half a million entities through ezdxf would take minutes.
"""
import io
import random
import sys

import ezdxf


def entities(count, first_handle, owner):
    rng = random.Random(1)
    handle = first_handle
    for i in range(count):
        x = rng.uniform(0, 100000)
        y = rng.uniform(0, 100000)
        h = "%X" % handle
        handle += 1
        kind = i % 10
        common = "  0\n%s\n  5\n" + h + "\n330\n" + owner + "\n100\nAcDbEntity\n  8\n%s\n"
        if kind < 3:
            metres = i * 20
            yield (common % ("TEXT", "CHAINAGE") +
                   "100\nAcDbText\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n2.5\n"
                   "  1\nK%d+%03d.%02d\n 50\n%.4f\n  7\nStandard\n" % (
                       x, y, metres // 1000, metres % 1000, i % 100, rng.uniform(0, 360)) +
                   (" 72\n     1\n 11\n%.6f\n 21\n%.6f\n 31\n0.0\n" % (x, y) if kind == 1
                    else "") +
                   "100\nAcDbText\n")
        elif kind == 3:
            yield (common % ("MTEXT", "CHAINAGE") +
                   "100\nAcDbMText\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n2.5\n 41\n0.0\n"
                   " 71\n     1\n 72\n     5\n  1\n{\\fSimSun|b0|i0|c134|p2;桩号 K%d+%03d}\n"
                   "  7\nStandard\n" % (x, y, i // 1000, i % 1000))
        elif kind < 7:
            yield (common % ("LINE", "ROAD") +
                   "100\nAcDbLine\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 11\n%.6f\n 21\n%.6f\n"
                   " 31\n0.0\n" % (x, y, x + rng.uniform(-50, 50), y + rng.uniform(-50, 50)))
        else:
            points = "".join(" 10\n%.6f\n 20\n%.6f\n" % (x + k * 10.5, y + rng.uniform(-5, 5))
                             for k in range(4))
            yield (common % ("LWPOLYLINE", "EDGE") +
                   "100\nAcDbPolyline\n 90\n        4\n 70\n     0\n 43\n0.0\n" + points)
    return handle


def tiny_groups(path, groups):
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("0\nSECTION\n2\nENTITIES\n")
        out.write("0\nPOINT\n8\n0\n" * ((groups - 4) // 2))
        out.write("0\nENDSEC\n0\nEOF\n")
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "--tiny-groups":
        return tiny_groups(argv[2], int(argv[3]))
    if len(argv) not in (2, 3):
        print(__doc__)
        return 2
    count = int(argv[2]) if len(argv) == 3 else 500000
    doc = ezdxf.new("R2018")
    for name in ("CHAINAGE", "ROAD", "EDGE"):
        doc.layers.add(name)
    frame = io.StringIO()
    doc.write(frame)
    text = frame.getvalue()
    owner = doc.modelspace().block_record_handle
    first = int(doc.header["$HANDSEED"], 16)

    marker = "  2\nENTITIES\n"
    at = text.index(marker) + len(marker)
    seed_at = text.index("$HANDSEED\n  5\n") + len("$HANDSEED\n  5\n")
    seed_end = text.index("\n", seed_at)
    with open(argv[1], "w", encoding="utf-8", newline="\n") as out:
        out.write(text[:seed_at] + "%X" % (first + count) + text[seed_end:at])
        for record in entities(count, first, owner):
            out.write(record)
        out.write(text[at:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
