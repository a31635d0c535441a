"""Splits the page's two fonts into the files the page loads one after the other, the commonest
characters first, so that a drawing in Latin and everyday Chinese loads two small fonts instead of
a 4 MB one. The files together hold every character of the two fonts.

    python3 subset_fonts.py OUTDIR

  latin.ttf       DejaVu Sans: Latin, Greek, Cyrillic, punctuation, symbols, arrows, maths, shapes
  cjk.ttf         Droid Sans Fallback: GB2312's symbols and its 3,755 commonest Chinese
                  characters (level 1), CJK punctuation, kana, full-width forms
  cjk-2.ttf       Droid Sans Fallback: GB2312's 3,008 other Chinese characters (level 2)
  cjk-more.ttf    Droid Sans Fallback: all its other characters
  latin-more.ttf  DejaVu Sans: all its other characters

Both fonts come from Debian (fonts-dejavu-core, fonts-droid-fallback); fontTools
(python3-fonttools) cuts them. Droid Sans Fallback has CJK but no Latin letters, hence two fonts;
both are single-face TrueType files, as dxf-viewer reads fonts with opentype.js, which cannot read
.ttc collections such as those of fonts-noto-cjk or fonts-wqy-microhei.
"""
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
CJK = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"

COMMON_LATIN = [(0x0000, 0x052F), (0x1E00, 0x1EFF), (0x2000, 0x2BFF), (0xFFFD, 0xFFFD)]
COMMON_CJK = [(0x3000, 0x30FF), (0xFF00, 0xFFEF)]


def in_ranges(code, ranges):
    return any(low <= code <= high for low, high in ranges)


def gb2312(rows):
    """The characters of GB2312 in the given rows, read through Python's own codec."""
    chars = set()
    for high in rows:
        for low in range(0xA1, 0xFF):
            try:
                chars.add(ord(bytes([high, low]).decode("gb2312")))
            except UnicodeDecodeError:
                pass
    return chars


def cut(path, codes, out):
    options = subset.Options()
    options.hinting = False          # the page draws outlines, unhinted
    options.layout_features = []     # and applies no substitutions
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # FontForge's timestamps, which fontTools cannot cut
    font = TTFont(path, lazy=True)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    font.save(out)


def main(outdir):
    outdir = Path(outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    latin = set(TTFont(LATIN, lazy=True).getBestCmap())
    cjk = set(TTFont(CJK, lazy=True).getBestCmap())
    common_latin = {c for c in latin if in_ranges(c, COMMON_LATIN)}
    level1 = gb2312(range(0xA1, 0xD8))  # symbols, then the level 1 characters from row 0xB0
    level2 = gb2312(range(0xD8, 0xF8))
    common_cjk = {c for c in cjk if c in level1 or in_ranges(c, COMMON_CJK)} - common_latin
    level2_cjk = (cjk & level2) - common_cjk - common_latin
    cut(LATIN, common_latin, outdir / "latin.ttf")
    cut(CJK, common_cjk, outdir / "cjk.ttf")
    cut(CJK, level2_cjk, outdir / "cjk-2.ttf")
    cut(CJK, cjk - common_cjk - level2_cjk, outdir / "cjk-more.ttf")
    cut(LATIN, latin - common_latin, outdir / "latin-more.ttf")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: python3 subset_fonts.py OUTDIR")
    main(sys.argv[1])
