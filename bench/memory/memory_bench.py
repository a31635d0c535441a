#!/usr/bin/env python3
"""Memory of reading drawings and decoding labels, against the size of what is read, on the
shapes that strain it: each figure in a fresh process (its peak, from the system's accounting).

  - decoding one MTEXT label (decode_once): what the decoding holds beyond the contents it is
    given, over the contents' size (UTF-16, two bytes a unit), for a 10 M-unit label of each shape
    and for nested codes of 1.2 M units and more; as the module reads a label (decodeMText) and
    through the label's tree (parseMTextItem and renderPlainText);
  - reading a drawing (dxf_read_once, the drawing's index of its labels): the process's peak over
    the file's size, for drawings of 100,000 labels (R2018 with handles; R12's smallest labels)
    and one holding a single 10 MB label;
  - the user's whole job on a drawing of one large label (tvrhost opens it, tvr reads the label):
    the process's peak over the file's size;
  - refusing a file that is no drawing, one line of 100 MB: tvrhost's peak beside its peak on a
    drawing of one small label.

Each program runs under peak_of, a small launcher: a child forked from this script would count
the script's own memory as its peak until it runs the program.

usage: memory_bench.py [BUILD_FOLDER]   (default build/release)
"""
import os
import subprocess
import sys
import tempfile

build = sys.argv[1] if len(sys.argv) > 1 and sys.argv[1] != "--make" else "build/release"
bin_dir = os.path.join(build, "bin")


def peak(command):
    """Peak resident bytes of one fresh process, and what it printed."""
    done = subprocess.run([os.path.join(bin_dir, "peak_of")] + command, stdin=subprocess.DEVNULL,
                          capture_output=True)
    if done.returncode != 0:
        sys.exit("memory_bench: %s failed" % " ".join(command))
    last = done.stderr.decode(errors="replace").splitlines()[-1]
    return int(last.split()[1]), done.stdout.decode()


def mtext(handle, contents):
    """An MTEXT record: its contents in chunks of 250 bytes (group 3), the last in group 1."""
    chunks = [contents[i:i + 250] for i in range(0, len(contents), 250)] or [""]
    groups = "".join("  3\n%s\n" % c for c in chunks[:-1]) + "  1\n%s\n" % chunks[-1]
    return ("  0\nMTEXT\n  5\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbMText\n 10\n0.0\n 20\n0.0\n"
            " 30\n0.0\n 40\n2.5\n 71\n     1\n%s" % (handle, groups))


def drawing(path, records, version="AC1032", codepage=None, encoding="utf-8"):
    header = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n%s\n" % version
    if codepage:
        header += "  9\n$DWGCODEPAGE\n  3\n%s\n" % codepage
    header += "  0\nENDSEC\n"
    with open(path, "w", newline="\n", encoding=encoding) as out:
        out.write(header + "  0\nSECTION\n  2\nENTITIES\n")
        for record in records:
            out.write(record)
        out.write("  0\nENDSEC\n  0\nEOF\n")


def labels(count):
    for i in range(count):
        if i % 2:
            yield ("  0\nTEXT\n  5\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n%d.5\n"
                   " 20\n%d.25\n 30\n0.0\n 40\n2.5\n  1\nK%d+%03d.50\n100\nAcDbText\n"
                   % (0x100 + i, i, i, i // 1000, i % 1000))
        else:
            yield mtext(0x100 + i, "{\\fSimSun|b0|i0|c134|p2;K%d+%03d.50}" % (i // 1000, i % 1000))


def tiny_labels(count):
    for i in range(count):
        yield "0\nTEXT\n8\n0\n10\n%d\n20\n%d\n40\n1\n1\nK%d\n" % (i, i, i)


# A stake label's words, in GBK in its drawing (two bytes a Chinese character). Made only by the
# process that writes the drawings, so that this one stays small.
CHINESE_UNITS = 5_000_000


def chinese():
    return ("起点桩号K1+200.50至终点" * 320_000)[:CHINESE_UNITS]


# The label's contents in the host's characters, two bytes each, for each drawing of one label.
CONTENTS_UTF16 = {
    "one 10 MB label (plain)": 2 * 10_000_000,
    "one 10 MB label (codes)": 2 * 10_000_000,
    "nested codes, 1.2 MB": 2 * (len("{\\H2.5;") * 171_000 + len("K1+200") + 171_000),
    "one long Chinese label (GBK)": 2 * CHINESE_UNITS,
}

work = sys.argv[2] if len(sys.argv) > 2 and sys.argv[1] == "--make" else tempfile.mkdtemp()
files = {
    "100,000 labels, R2018": (os.path.join(work, "labels.dxf"), lambda p: drawing(p, labels(100_000))),
    "100,000 small labels, R12": (os.path.join(work, "small.dxf"),
                                  lambda p: drawing(p, tiny_labels(100_000), "AC1009")),
    "one 10 MB label (plain)": (os.path.join(work, "plain.dxf"),
                                lambda p: drawing(p, [mtext(0x100, ("K1+200.50 abc " * 720_000)[:10_000_000])])),
    "one 10 MB label (codes)": (os.path.join(work, "codes.dxf"),
                                lambda p: drawing(p, [mtext(0x100, ("\\H0.7x;K1+\\P200\\~\\S1#2;\\C1;.5\\o" * 320_000)[:10_000_000])])),
    "nested codes, 1.2 MB": (os.path.join(work, "nested.dxf"),
                             lambda p: drawing(p, [mtext(0x100, "{\\H2.5;" * 171_000 + "K1+200" + "}" * 171_000)])),
    "one long Chinese label (GBK)": (os.path.join(work, "gbk.dxf"),
                                     lambda p: drawing(p, [mtext(0x100, chinese())], "AC1015",
                                                       "ANSI_936", "gbk")),
    "one small label": (os.path.join(work, "small_label.dxf"),
                        lambda p: drawing(p, [mtext(0x100, "K1+200.50 abc")])),
    "one 100 MB line": (os.path.join(work, "line.dxf"),
                        lambda p: open(p, "w").write("x" * 100_000_000)),
}
if sys.argv[1:2] == ["--make"]:
    for path, make in files.values():
        make(path)
    sys.exit(0)
# Made by a process of their own: a child forked from this one would count this one's memory.
subprocess.run([sys.executable, __file__, "--make", work], check=True)

print("decoding one label: peak beyond the contents / contents (UTF-16)")
print()
print("| shape | code units | contents MB | module's read: MB, ratio | through the tree: MB, ratio |")
print("|---|---|---|---|---|")
for shape, units in [("plain", 10_000_000), ("codeDense", 10_000_000),
                     ("manyGroups", 10_000_000), ("wrappedLabel", 10_000_000),
                     ("nestedCodes", 1_200_000), ("nestedCodes", 4_800_000),
                     ("deepNesting", 1_200_000), ("manyPieces", 1_200_000)]:
    cells = []
    for mode in [[], ["tree"]]:
        _, out = peak([os.path.join(bin_dir, "decode_once"), shape, str(units)] + mode)
        size, extra, _ = (int(x) for x in out.split())
        cells.append("%.1f, %.1fx" % (extra / 1e6, extra / (2 * size)))
    print("| %s | %d | %.1f | %s | %s |" % (shape, size, 2 * size / 1e6, cells[0], cells[1]))

print()
print("reading a drawing (its index): process peak / file size")
print()
print("| drawing | file MB | peak MB | ratio |")
print("|---|---|---|---|")
for name in ["100,000 labels, R2018", "100,000 small labels, R12", "one 10 MB label (plain)"]:
    path = files[name][0]
    size = os.path.getsize(path)
    bytes_, _ = peak([os.path.join(bin_dir, "dxf_read_once"), path])
    print("| %s | %.1f | %.1f | %.1fx |" % (name, size / 1e6, bytes_ / 1e6, bytes_ / size))

print()
print("tvrhost opens the drawing and tvr reads its one label: process peak / file size")
print()
print("and what it holds beyond tvrhost on one small label, over the label's contents as the host")
print("holds them (two bytes a character, as the host's text type is)")
print()
print("| drawing | file MB | peak MB | ratio | beyond a small label MB | over the contents |")
print("|---|---|---|---|---|---|")
script = os.path.join(work, "read.tvr")
with open(script, "w") as f:
    f.write("tvr\npick 100\n")


def tvrhost_peak(path):
    # The first pick reads the label; the script ends there, and tvrhost with it (refusing a file
    # that is no drawing ends it too, unsuccessfully).
    done = subprocess.run([os.path.join(bin_dir, "peak_of"), os.path.join(bin_dir, "tvrhost"),
                           "--script", script, path], stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return int(done.stderr.decode(errors="replace").splitlines()[-1].split()[1])


small = tvrhost_peak(files["one small label"][0])
for name, contents in CONTENTS_UTF16.items():
    path = files[name][0]
    size = os.path.getsize(path)
    bytes_ = tvrhost_peak(path)
    print("| %s | %.1f | %.1f | %.1fx | %.1f | %.1fx |" % (name, size / 1e6, bytes_ / 1e6, bytes_ / size,
                                                          (bytes_ - small) / 1e6, (bytes_ - small) / contents))
print()
print("tvrhost refuses a file that is no drawing, one line: process peak")
print()
line = files["one 100 MB line"][0]
print("| file MB | peak MB | on a small label MB |")
print("|---|---|---|")
print("| %.1f | %.1f | %.1f |" % (os.path.getsize(line) / 1e6, tvrhost_peak(line) / 1e6, small / 1e6))
for path, _ in files.values():
    os.remove(path)
os.remove(script)
os.rmdir(work)
