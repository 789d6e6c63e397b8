#!/usr/bin/env bash
# Builds FFmpeg 7.1 (shared, LGPL) once per recipe, outside the clone, and links build/ffmpeg to it.
#
#   DRAVIK_FFMPEG_TARBALL   an FFmpeg 7.1 source tarball to use in place of Debian 13's
#   DRAVIK_CACHE            where finished builds are kept (default: ~/.cache/dravik)
set -euo pipefail
exec >&2

recipe=$(cd "$(dirname "$0")" && pwd)
link=$recipe/../../build/ffmpeg
cache=$(realpath -m "${DRAVIK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dravik}")
tarball=${DRAVIK_FFMPEG_TARBALL:-}
key=$(cat "$recipe/build.sh" "$recipe/stream_accessors.c" ${tarball:+"$tarball"} | sha256sum | cut -c1-16)
prefix=$cache/ffmpeg-$key
work=$prefix.work

fail() {
    echo "error: $*"
    exit 1
}

debian_mirror() {
    apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Label: Debian' | sed -n 1p
}

# Asks the machine's own mirror, through a private source list and state folder. The archive
# keyring vouches for the index, and the index for the tarball.
download_source() {
    local mirror
    mirror=$(debian_mirror)
    [ -n "$mirror" ] || fail "no Debian mirror is known: run 'apt-get update' or set DRAVIK_FFMPEG_TARBALL"

    mkdir -p "$work"/apt/{lists/partial,cache,parts}
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" \
        >"$work/apt/sources.list"
    local apt=(apt-get -qq
        -o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
        -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
        -o "APT::Sandbox::User=$(id -un)" -o Acquire::Retries=3)
    "${apt[@]}" update
    (cd "$work" && "${apt[@]}" source --download-only ffmpeg)
    tarball=$(echo "$work"/ffmpeg_*.orig.tar.xz)
}

unpack_source() {
    mkdir "$work/source"
    tar -xf "$tarball" -C "$work/source" --strip-components=1
    grep -q '^7\.1' "$work/source/RELEASE" || fail "$tarball is not FFmpeg 7.1"
    cp "$recipe/stream_accessors.c" "$work/source/libavformat/"
    echo 'OBJS += stream_accessors.o' >>"$work/source/libavformat/Makefile"
}

compile() {
    cd "$work/source"
    ./configure --prefix="$prefix" --enable-shared --disable-static --disable-debug --disable-doc \
        --disable-autodetect --disable-network --disable-avdevice --disable-postproc --disable-hwaccels \
        --enable-zlib --enable-bzlib --enable-lzma --enable-libdav1d \
        --disable-encoders --enable-encoder=png,rawvideo,wrapped_avframe,pcm_s16le \
        --disable-filters --enable-filter=bwdif,scale,aresample >"$work/configure.log" ||
        fail "$(tail -n 12 "$work/configure.log")"

    # The libraries and tools find each other wherever the prefix is copied.
    LD_RUN_PATH='$ORIGIN/../lib' make -j"$(nproc)" install DESTDIR="$work/stage" 2>"$work/make.log" |
        awk 'NR % 250 == 0 { print "    " NR " files"; fflush() }' ||
        fail "$(tail -n 30 "$work/make.log")"
}

# The prefix appears in one rename, so an interrupted build leaves nothing that looks finished.
build() {
    rm -rf "$work"
    mkdir "$work"
    if [ -z "$tarball" ]; then
        echo "==> Downloading FFmpeg 7.1"
        download_source
    fi
    echo "==> Building FFmpeg 7.1 (once; a few minutes)"
    unpack_source
    (compile)
    mv "$work/stage$prefix" "$prefix"
    rm -rf "$work"
}

if [ ! -d "$prefix" ]; then
    mkdir -p "$cache"
    exec 9>"$prefix.lock"
    flock 9
    [ -d "$prefix" ] || build
fi

if [ "$(readlink "$link")" != "$prefix" ]; then
    mkdir -p "$(dirname "$link")"
    ln -sfn "$prefix" "$link"
fi
