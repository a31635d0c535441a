#!/usr/bin/env python3
"""Writes examples/road_plan.dxf: a small road plan in the style of a Chinese highway drawing.

A centreline (straight, circular curve, straight) with its two edges, tick marks every 20 m,
chainage labels every 100 m as TEXT (left, middle-center and right justified, rotated along the
road) and as MTEXT with inline format codes, the curve's main points (ZH K0+412.36 ...), a
north arrow block, notes with a stacked fraction, and a title block in Chinese with text styles
that use Chinese fonts. Run with Debian's python3-ezdxf; the output is the same on every run.

    /usr/bin/python3 tools/make_sample.py [OUT.dxf]
"""
import math
import os
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment

ezdxf.options.write_fixed_meta_data_for_testing = True  # fixed dates and GUIDs: same bytes each run

ROAD_HALF_WIDTH = 7.5
STRAIGHT_1 = 412.36  # metres from K0+000 to the start of the curve
CURVE_RADIUS = 600.0
CURVE_ANGLE = math.radians(40.0)
STRAIGHT_2 = 400.0
LABEL_HEIGHT = 3.5


def centreline_point(s):
    """Point and direction (radians) at chainage s metres along the centreline."""
    if s <= STRAIGHT_1:
        return (s, 0.0), 0.0
    arc = CURVE_RADIUS * CURVE_ANGLE
    if s <= STRAIGHT_1 + arc:
        a = (s - STRAIGHT_1) / CURVE_RADIUS
        return (STRAIGHT_1 + CURVE_RADIUS * math.sin(a), CURVE_RADIUS * (1 - math.cos(a))), a
    (x, y), a = centreline_point(STRAIGHT_1 + arc)
    d = s - STRAIGHT_1 - arc
    return (x + d * math.cos(a), y + d * math.sin(a)), a


def offset(s, distance):
    (x, y), a = centreline_point(s)
    return (x - distance * math.sin(a), y + distance * math.cos(a))


def chainage(s):
    km, m = divmod(s, 1000.0)
    text = f"K{int(km)}+{m:06.2f}"
    return text[:-3] if text.endswith(".00") else text


def build():
    doc = ezdxf.new("R2010", setup=False)
    doc.encoding = "gbk"  # recorded as $DWGCODEPAGE ANSI_936; R2010 files are UTF-8 all the same
    doc.header["$INSUNITS"] = 6  # metres
    doc.styles.new("HZ", dxfattribs={"font": "simsun.ttc", "width": 0.8})
    doc.styles.new("GBC", dxfattribs={"font": "gbenor.shx", "bigfont": "gbcbig.shx", "width": 0.7})
    for name, colour in (("道路中线", 1), ("道路边线", 7), ("桩号", 3), ("标注", 2), ("图框", 7)):
        doc.layers.add(name, color=colour)
    msp = doc.modelspace()
    length = STRAIGHT_1 + CURVE_RADIUS * CURVE_ANGLE + STRAIGHT_2
    stations = [i * 2.0 for i in range(int(length / 2.0) + 1)]

    msp.add_lwpolyline([centreline_point(s)[0] for s in stations], dxfattribs={"layer": "道路中线"})
    for side in (ROAD_HALF_WIDTH, -ROAD_HALF_WIDTH):
        msp.add_lwpolyline([offset(s, side) for s in stations], dxfattribs={"layer": "道路边线"})

    s = 0.0
    while s <= length:
        tick = 3.0 if s % 100 == 0 else 1.5
        msp.add_line(offset(s, ROAD_HALF_WIDTH), offset(s, ROAD_HALF_WIDTH + tick),
                     dxfattribs={"layer": "桩号"})
        s += 20.0

    # Chainage labels every 100 m, beyond the left edge, along the road. The way each is drawn
    # varies as it does in drawings that went through several hands.
    for i, s in enumerate(range(0, int(length) + 1, 100)):
        (x, y), a = centreline_point(s)
        at = offset(s, ROAD_HALF_WIDTH + 5.0)
        text = chainage(s)
        rotation = math.degrees(a) + 90.0
        attribs = {"layer": "桩号", "style": "GBC", "height": LABEL_HEIGHT, "rotation": rotation}
        kind = i % 4
        if kind == 0:
            msp.add_text(text, dxfattribs=attribs).set_placement(at)
        elif kind == 1:
            msp.add_text(text, dxfattribs=attribs).set_placement(
                at, align=TextEntityAlignment.MIDDLE_LEFT)
        elif kind == 2:
            msp.add_mtext("{\\fSimSun|b0|i0|c134|p2;" + text + "}", dxfattribs={
                "layer": "桩号", "style": "HZ", "char_height": LABEL_HEIGHT,
                "insert": at, "attachment_point": 4, "rotation": rotation})
        else:
            msp.add_mtext("\\A1;\\C3;" + text, dxfattribs={
                "layer": "桩号", "style": "GBC", "char_height": LABEL_HEIGHT,
                "insert": at, "attachment_point": 4, "rotation": rotation})

    # The curve's main points, right of the road: straight-to-curve, midpoint, curve-to-straight.
    arc = CURVE_RADIUS * CURVE_ANGLE
    for name, s, mtext in (("ZY", STRAIGHT_1, False), ("QZ", STRAIGHT_1 + arc / 2, True),
                           ("YZ", STRAIGHT_1 + arc, False)):
        (x, y), a = centreline_point(s)
        msp.add_line(offset(s, -ROAD_HALF_WIDTH), offset(s, -ROAD_HALF_WIDTH - 6.0),
                     dxfattribs={"layer": "标注"})
        at = offset(s, -ROAD_HALF_WIDTH - 7.0)
        rotation = math.degrees(a) - 90.0
        if mtext:
            msp.add_mtext(name + " {\\H1.2x;" + chainage(s) + "}", dxfattribs={
                "layer": "标注", "style": "HZ", "char_height": LABEL_HEIGHT, "insert": at,
                "attachment_point": 6, "rotation": rotation + 180.0})
        else:
            msp.add_text(name + " " + chainage(s), dxfattribs={
                "layer": "标注", "style": "GBC", "height": LABEL_HEIGHT,
                "rotation": rotation + 180.0}).set_placement(at, align=TextEntityAlignment.RIGHT)

    # A culvert crossing the road, labelled with its chainage to the centimetre.
    culvert = 250.5
    msp.add_line(offset(culvert, ROAD_HALF_WIDTH + 2.0), offset(culvert, -ROAD_HALF_WIDTH - 2.0),
                 dxfattribs={"layer": "标注", "color": 4})
    msp.add_text("圆管涵 1-Φ1.5m", dxfattribs={
        "layer": "标注", "style": "HZ", "height": 3.0, "rotation": 90.0}).set_placement(
        offset(culvert - 3.0, -ROAD_HALF_WIDTH - 4.0), align=TextEntityAlignment.MIDDLE_RIGHT)
    msp.add_mtext("{\\fSimSun|b0|i0|c134|p2;" + chainage(culvert) + "}", dxfattribs={
        "layer": "标注", "style": "HZ", "char_height": LABEL_HEIGHT, "rotation": 90.0,
        "insert": offset(culvert + 3.0, -ROAD_HALF_WIDTH - 4.0), "attachment_point": 6})

    # A benchmark (BM) point at the start, a text with a decimal chainage, and the curve data.
    msp.add_circle((60.0, -30.0), 1.5, dxfattribs={"layer": "标注"})
    msp.add_text("BM1 K0+060.50", dxfattribs={
        "layer": "标注", "style": "GBC", "height": LABEL_HEIGHT}).set_placement(
        (60.0, -36.0), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_mtext("曲线要素\\PR=600  α=40°\\PT=218.38  L=418.88\\P路面横坡 2\\S1/2;%", dxfattribs={
        "layer": "标注", "style": "HZ", "char_height": 3.0, "insert": (560.0, 140.0),
        "attachment_point": 1, "width": 60.0})

    north = doc.blocks.new("指北针")
    north.add_line((0, -8), (0, 8))
    north.add_lwpolyline([(0, 8), (-2.5, 0), (2.5, 0)], close=True)
    north.add_text("N", dxfattribs={"height": 4.0, "style": "GBC"}).set_placement(
        (0, 10), align=TextEntityAlignment.BOTTOM_CENTER)
    msp.add_blockref("指北针", (40.0, 150.0), dxfattribs={"layer": "图框"})

    # Frame and title block.
    left, bottom, right, top = -60.0, -120.0, 1260.0, 520.0
    msp.add_lwpolyline([(left, bottom), (right, bottom), (right, top), (left, top)], close=True,
                       dxfattribs={"layer": "图框"})
    msp.add_lwpolyline([(right - 260, bottom), (right - 260, bottom + 60), (right, bottom + 60)],
                       dxfattribs={"layer": "图框"})
    msp.add_line((right - 260, bottom + 30), (right, bottom + 30), dxfattribs={"layer": "图框"})
    msp.add_mtext("{\\fSimSun|b1|i0|c134|p2;某某公路平面图}", dxfattribs={
        "layer": "图框", "style": "HZ", "char_height": 10.0,
        "insert": (right - 130, bottom + 45), "attachment_point": 5})
    msp.add_text("桩号 K0+000 ~ K1+231.24    比例 1:2000", dxfattribs={
        "layer": "图框", "style": "HZ", "height": 5.0}).set_placement(
        (right - 130, bottom + 15), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_text("第 1 页  共 1 页", dxfattribs={
        "layer": "图框", "style": "HZ", "height": 4.0}).set_placement(
        (right - 5, bottom + 5), align=TextEntityAlignment.RIGHT)
    return doc


def main():
    # ezdxf orders some objects by set iteration: fix the string hashes so the bytes repeat.
    if os.environ.get("PYTHONHASHSEED") != "0":
        os.execve(sys.executable, [sys.executable] + sys.argv,
                  dict(os.environ, PYTHONHASHSEED="0"))
    out = sys.argv[1] if len(sys.argv) > 1 else "examples/road_plan.dxf"
    doc = build()
    doc.saveas(out)
    for entity in doc.modelspace().query("TEXT MTEXT"):
        text = entity.dxf.text if entity.dxftype() == "TEXT" else entity.text
        print(f"{entity.dxf.handle:>4}  {entity.dxftype():5}  {text}")


if __name__ == "__main__":
    main()
