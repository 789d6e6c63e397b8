#!/usr/bin/env bash
# make-fixtures.sh RECIPE FOLDER: runs the recipe in the emptied folder, unless it has made it already.
set -euo pipefail

recipe=$(realpath "$1")
folder=$(realpath -m "$2")
key=$(cat "$0" "$recipe" | sha256sum)

# For recipes: Debian's ffmpeg, which has the encoders, without its chatter.
encode() {
    ffmpeg -nostdin -v error -y "$@"
}

if [ ! -d "$folder" ] || [ "$(cat "$folder.stamp" 2>/dev/null)" != "$key" ]; then
    rm -rf "$folder" "$folder.stamp"
    mkdir -p "$folder"
    cd "$folder"
    source "$recipe"
    echo "$key" >"$folder.stamp"
fi
