#!/usr/bin/env python3
"""Runs dravik-probe on damaged copies of every file in a folder: it must exit with 0 or 1, in time."""

import argparse
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

TIME_LIMIT_SECONDS = 20
HEADER_BYTES = 4096
COMMANDS = [
    ["describe", "--json"],
    ["packets", "--summary"],
    ["packets", "--summary", "--host-io", "--seek", "0:300000"],
]


def cut_short(data, dice):
    return data[: dice.randrange(len(data))]


def overwrite_header(data, dice):
    return overwrite_anywhere(data[:HEADER_BYTES], dice) + data[HEADER_BYTES:]


def overwrite_anywhere(data, dice):
    damaged = bytearray(data)
    for _ in range(dice.choice([1, 4, 32, 256])):
        damaged[dice.randrange(len(damaged))] = dice.choice([0x00, 0x7F, 0xFF, dice.randrange(256)])
    return bytes(damaged)


DAMAGES = [cut_short, overwrite_header, overwrite_anywhere]


def failure_of(command):
    try:
        status = subprocess.run(command, capture_output=True, timeout=TIME_LIMIT_SECONDS).returncode
    except subprocess.TimeoutExpired:
        return f"no end within {TIME_LIMIT_SECONDS} s"
    return None if status in (0, 1) else f"exit status {status}"


def survives(probe, original, number):
    """The same file name and number always give the same damage. A copy that fails is kept."""
    dice = random.Random(f"{original.name}:{number}")
    copy = Path(tempfile.mkdtemp(prefix="dravik-damaged-"), original.name)
    copy.write_bytes(DAMAGES[number % len(DAMAGES)](original.read_bytes(), dice))
    for arguments in COMMANDS:
        command = [probe, *arguments, str(copy)]
        if failure := failure_of(command):
            print(f"{failure}: {' '.join(command)}", flush=True)
            return False
    copy.unlink()
    copy.parent.rmdir()
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("probe")
    parser.add_argument("folder", type=Path)
    parser.add_argument("--copies", type=int, default=6, help="damaged copies of each file")
    options = parser.parse_args()

    files = [path for path in sorted(options.folder.rglob("*")) if path.is_file() and path.stat().st_size > 0]
    jobs = [(path, number) for path in files for number in range(options.copies)]
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        failures = list(pool.map(lambda job: survives(options.probe, *job), jobs)).count(False)
    print(f"{len(jobs)} damaged copies of {len(files)} files, {failures} failures")
    return 1 if failures or not jobs else 0


if __name__ == "__main__":
    sys.exit(main())
