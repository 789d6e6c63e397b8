#!/usr/bin/env python3
"""copy-seeds.py FOLDER FILE...: copies fixtures into a fuzzer's seed folder.

Annex B streams lose most of their slice data, which no parser here reads, so that mutations hit headers.
"""
import sys
from pathlib import Path

START_CODE = b"\0\0\1"
KEPT_UNITS = 24
KEPT_BYTES = 64


def is_parameter_set(unit, suffix):
    return unit[0] & 0x1F in (7, 8) if suffix == ".264" else unit[0] >> 1 in (32, 33, 34)


def shorten(stream, suffix):
    units = stream.split(START_CODE)[1 : 1 + KEPT_UNITS]
    return b"".join(START_CODE + (unit if is_parameter_set(unit, suffix) else unit[:KEPT_BYTES]) for unit in units)


for path in map(Path, sys.argv[2:]):
    data = path.read_bytes()
    if path.suffix in (".264", ".265"):
        data = shorten(data, path.suffix)
    Path(sys.argv[1], "-".join(path.parts)).write_bytes(data)
