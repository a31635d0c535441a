#!/usr/bin/env python3
"""Writes one small road plan in each release and encoding the page must draw alike.

    make_encoded_plans.py OUTDIR

  plan_r2000_gbk.dxf     R2000, $DWGCODEPAGE ANSI_936: Chinese as GBK bytes
  plan_r2000_cp1252.dxf  R2000, ANSI_1252: Chinese as \\U+XXXX escapes
  plan_r2010.dxf         R2010, UTF-8
  plan_r2018.dxf         R2018, UTF-8
  big5_r2000.dxf         R2000, ANSI_950: traditional Chinese as Big5 bytes
  big5_r2018.dxf         the same labels in R2018 (UTF-8)
  sjis_r2000.dxf         R2000, ANSI_932: Japanese as Shift-JIS bytes
  sjis_r2018.dxf         the same labels in R2018 (UTF-8)

Every plan has the same entities: a centre line, stake labels (TEXT and MTEXT), labels with %%
codes, and a long Chinese MTEXT that wraps at its width. ezdxf (python3-ezdxf) writes them.
"""
import sys
from pathlib import Path

import ezdxf

# The labels every plan of a kind holds: (kind, text, x, y, height, width of an MTEXT).
PLAN = [
    ("TEXT", "K0+000", 0, 5, 2.5, None),
    ("TEXT", "K0+100 桩号", 100, 5, 2.5, None),
    ("TEXT", "管径%%c600 坡度%%p0.5%%% 转角45%%d", 30, -20, 2.5, None),
    ("MTEXT", "{\\fSimSun|b0|i0|c134|p2;K0+200 交点}", 200, 5, 2.5, None),
    ("MTEXT", "\\A1;\\C3;K0+300\\P中桩", 300, 5, 2.5, None),
    ("MTEXT", "本段道路设计速度为每小时六十公里，路基宽度十二米，"
              "沿线设置排水边沟与挡土墙，施工前应复核全部控制桩位。", 20, 40, 3, 60),
]
BIG5 = [
    ("TEXT", "樁號 K1+200", 0, 5, 2.5, None),
    ("MTEXT", "道路中線\\P測量樁位", 60, 5, 2.5, None),
]
SJIS = [
    ("TEXT", "測点 K1+200 カーブ", 0, 5, 2.5, None),
    ("MTEXT", "道路中心線\\Pテスト", 60, 5, 2.5, None),
]


def drawing(version, labels):
    doc = ezdxf.new(version)
    space = doc.modelspace()
    space.add_lwpolyline([(0, 0), (150, 0), (300, 30), (330, 60)])
    space.add_line((0, -5), (0, 5))
    for kind, text, x, y, height, width in labels:
        if kind == "TEXT":
            space.add_text(text, dxfattribs={"height": height, "insert": (x, y)})
        else:
            mtext = space.add_mtext(text, dxfattribs={"char_height": height, "insert": (x, y)})
            if width:
                mtext.dxf.width = width
    return doc


def main(outdir):
    outdir = Path(outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    # Python's codec names, and their code page in the header; ezdxf writes UTF-8 from R2007 on
    # whatever it is given.
    for name, version, encoding, labels in [
        ("plan_r2000_gbk", "R2000", "gbk", PLAN),
        ("plan_r2000_cp1252", "R2000", "cp1252", PLAN),
        ("plan_r2010", "R2010", "gbk", PLAN),
        ("plan_r2018", "R2018", "cp1252", PLAN),
        ("big5_r2000", "R2000", "cp950", BIG5),
        ("big5_r2018", "R2018", "cp950", BIG5),
        ("sjis_r2000", "R2000", "cp932", SJIS),
        ("sjis_r2018", "R2018", "cp932", SJIS),
    ]:
        doc = drawing(version, labels)
        doc.encoding = encoding
        doc.saveas(outdir / (name + ".dxf"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
