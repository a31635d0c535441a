#!/usr/bin/env python3
"""Checks the export and import tables of the built Windows plug-in file, as the host's loader
sees them: a PE32+ DLL that exports exactly acrxEntryPoint and acrxGetApiVersion by their
undecorated names and imports only the host library, KERNEL32 and the C runtime.

Usage: check_pe_tables.py OBJDUMP MODULE HOST_DLL"""
import re
import subprocess
import sys


def tables(objdump, path):
    listing = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                             text=True).stdout
    magic = re.search(r"^Magic\s+(\S+)\s+\((\S+)\)", listing, re.M)
    imports = {name.lower() for name in re.findall(r"^\s*DLL Name: (\S+)", listing, re.M)}
    exports_part = listing.partition("[Ordinal/Name Pointer] Table")[2]
    exports = set(re.findall(r"^\s*\[\s*\d+\] (\S+)", exports_part, re.M))
    return (magic.group(2) if magic else None), exports, imports, listing


def main():
    objdump, module, host_dll = sys.argv[1:4]
    kind, exports, imports, listing = tables(objdump, module)
    wanted_exports = {"acrxEntryPoint", "acrxGetApiVersion"}
    wanted_imports = {host_dll.lower(), "kernel32.dll", "msvcrt.dll"}
    failures = []
    if kind != "PE32+":
        failures.append(f"file kind {kind}, expected PE32+")
    if exports != wanted_exports:
        failures.append(f"exports {sorted(exports)}, expected {sorted(wanted_exports)}")
    if imports != wanted_imports:
        failures.append(f"imports {sorted(imports)}, expected {sorted(wanted_imports)}")
    if failures:
        print("\n".join(failures) + "\n\n" + listing)
        return 1
    print(f"{module}: {kind}, exports {sorted(exports)}, imports {sorted(imports)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
