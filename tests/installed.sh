#!/usr/bin/env bash
# installed.sh BUILD_FOLDER CLIP: installs the build, runs the installed probe, and compiles and runs the
# README's host program against the installation, with the README's own command.
set -euo pipefail

readme=$(realpath "$(dirname "$0")/../README.md")
clip=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export PREFIX=$work/prefix
cmake --install "$1" --prefix "$PREFIX" >/dev/null
cd "$work"

# Nothing may be found in the build tree or in FFmpeg's cache.
ldd "$PREFIX/bin/dravik-probe" "$PREFIX/lib/libdravik.so" | grep -E 'libav|libsw|libostrel' >libraries
if grep -vF "$PREFIX/" libraries; then exit 1; fi
summary=$("$PREFIX/bin/dravik-probe" packets --summary "$clip")

sed -n '/^```cpp$/,/^```$/{/^```/!p}' "$readme" >host.cpp
sed -n '/^g++ /,/[^\\]$/p' "$readme" | bash -e
./host "$PREFIX/lib/libdravik.so" "$clip" >output

echo "the probe counts $summary; the host program lists $(grep -c '^stream ' output) packets"
[[ $summary == "{\"packets\": $(grep -c '^stream ' output),"* ]]
