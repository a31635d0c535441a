#!/usr/bin/env python3
"""Runs the Python checks that tvrhost_test recorded under Wine, on the drawings it kept.

    run_recorded_checks.py RECORDS_DIR SOURCE_DIR

RECORDS_DIR holds a folder per test (Suite.Name), in it a numbered folder per check: the
drawings, "command" (the script in tests/tvrhost, then its arguments, one a line) and
"expected" (what the script must print). Each script runs with this interpreter in its check's
folder. Prints a line per check and exits 1 when one fails or when nothing was recorded.
"""
import pathlib
import subprocess
import sys


def main():
    records, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    checks = sorted(path.parent for path in records.glob("*/*/command"))
    if not checks:
        print(f"no recorded checks in {records}: tvrhost_test did not record any")
        return 1
    failed = 0
    for check in checks:
        test = f"{check.parent.name} (check {check.name})"
        script, *args = check.joinpath("command").read_text(encoding="utf-8").splitlines()
        expected = check.joinpath("expected").read_text(encoding="utf-8")
        run = subprocess.run([sys.executable, str(source / "tests/tvrhost" / script), *args],
                             cwd=check, capture_output=True, encoding="utf-8",
                             errors="replace", check=False)
        if run.returncode == 0 and run.stdout == expected:
            print(f"ok: {test}: {script}")
        else:
            failed += 1
            print(f"FAILED: {test}: {script} {' '.join(args)} in {check}\n"
                  f"  exit {run.returncode}, printed {run.stdout!r}, expected {expected!r}\n"
                  f"{run.stderr}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
