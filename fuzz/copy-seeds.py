#!/usr/bin/env python3
"""copy-seeds.py FOLDER FILE...: copies fixtures into a fuzzer's seed folder.

Elementary streams are cut into short seeds, so that mutations hit the headers rather than the coded data.
"""
import sys
from pathlib import Path

START_CODE = b"\0\0\1"
KEPT_SLICE_BYTES = 48
SEEDS_PER_STREAM = 12
IVF_HEADER_SIZE = 32
IVF_FRAME_HEADER_SIZE = 12


def annex_b_seeds(stream, is_parameter_set):
    """The first parameter sets, followed by the beginning of one other unit."""
    head = b""
    for unit in stream.split(START_CODE)[1 : 1 + 2 * SEEDS_PER_STREAM]:
        if is_parameter_set(unit[0]):
            head += START_CODE + unit
        else:
            yield head + START_CODE + unit[:KEPT_SLICE_BYTES]


def ivf_seeds(stream):
    """The frames."""
    at = IVF_HEADER_SIZE
    while at < len(stream):
        start = at + IVF_FRAME_HEADER_SIZE
        at = start + int.from_bytes(stream[at : at + 4], "little")
        yield stream[start:at]


CUTTERS = {
    ".264": lambda stream: annex_b_seeds(stream, lambda header: header & 0x1F in (7, 8)),
    ".265": lambda stream: annex_b_seeds(stream, lambda header: header >> 1 in (32, 33, 34)),
    ".ivf": ivf_seeds,
}

for path in map(Path, sys.argv[2:]):
    cut = CUTTERS.get(path.suffix, lambda data: [data])
    for number, seed in zip(range(SEEDS_PER_STREAM), cut(path.read_bytes())):
        Path(sys.argv[1], "-".join((str(number), *path.parts))).write_bytes(seed)
