#!/usr/bin/env python3
"""check_result.py's check of a large drawing that tvrhost wrote, in seconds rather than minutes.

    check_large_result.py RESULT.dxf SOURCE.dxf SOURCE_HANDLE TEXT X Y [...]

ezdxf takes minutes over a drawing of half a million entities. A save keeps every byte of the
drawing but $HANDSEED's value and adds its labels' records at the end of ENTITIES, so this checks
those bytes here, then has check_result.py (ezdxf) check the added records against their sources
in two small drawings: the source's sections with only the source labels in ENTITIES, and the
same with the added records after them. Prints "ok" or the first failure and exits 1.
"""
import os
import re
import subprocess
import sys
import tempfile


def fail(message):
    print(message)
    sys.exit(1)


SEED = re.compile(rb"\n\$HANDSEED\r?\n *5\r?\n([0-9A-Fa-f]+)\r?\n")
ENTITIES = re.compile(rb"\n *2\r?\nENTITIES\r?\n")


def entities_end(data):
    """Where the ENDSEC record of ENTITIES begins."""
    start = ENTITIES.search(data)
    if not start:
        fail("no ENTITIES section")
    end = re.compile(rb"\n *0\r?\nENDSEC\r?\n").search(data, start.end() - 1)
    return end.start() + 1


def record_of(data, handle):
    """The record whose group 5 is handle, as the drawings made for the tests write it."""
    at = re.search(rb"\n *0\r?\n[A-Z]+\r?\n *5\r?\n" + handle.encode() + rb"\r?\n", data)
    if not at:
        fail(f"no record with handle {handle}")
    end = re.compile(rb"\n *0\r?\n").search(data, at.end())
    return data[at.start() + 1:end.start() + 1]


def main():
    result_path, source_path = sys.argv[1:3]
    expected = [sys.argv[i:i + 4] for i in range(3, len(sys.argv), 4)]
    with open(result_path, "rb") as f:
        result = f.read()
    with open(source_path, "rb") as f:
        source = f.read()
    seed, new_seed = SEED.search(source), SEED.search(result)
    if not seed or not new_seed or seed.start(1) != new_seed.start(1):
        fail("the header before $HANDSEED changed")
    end = entities_end(source)
    added = len(result) - len(source) - (new_seed.end(1) - seed.end(1))
    shift = new_seed.end(1) - seed.end(1)
    if (result[:seed.start(1)] != source[:seed.start(1)] or
            result[new_seed.end(1):end + shift] != source[seed.end(1):end] or
            result[end + shift + added:] != source[end:]):
        fail("bytes other than $HANDSEED and the added records changed")
    records = result[end + shift:end + shift + added]

    sources = b"".join(record_of(source, handle) for handle, _, _, _ in expected)
    body = ENTITIES.search(source).end()
    small_source = source[:body] + sources + source[end:]
    small_result = result[:new_seed.end(1)] + source[seed.end(1):body] + sources + records + \
        source[end:]
    with tempfile.TemporaryDirectory() as folder:
        paths = [os.path.join(folder, name) for name in ("result.dxf", "source.dxf")]
        for path, data in zip(paths, (small_result, small_source)):
            with open(path, "wb") as f:
                f.write(data)
        check = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_result.py")
        run = subprocess.run([sys.executable, check, *paths,
                              *[value for label in expected for value in label]],
                             capture_output=True, text=True)
        print(run.stdout.strip() or run.stderr.strip())
        sys.exit(run.returncode)


if __name__ == "__main__":
    main()
