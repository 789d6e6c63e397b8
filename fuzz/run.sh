#!/usr/bin/env bash
# run.sh SECONDS [TARGET...]: runs built fuzzers side by side, and fails when one finds something.
# With 0 seconds they only replay their seeds and the kept finds. `./dev fuzz` builds and calls this.
#
# To keep a find, mend it, and put it into fuzz/finds/TARGET/ under a telling name, once
#     build/fuzz/bin/fuzz-TARGET -minimize_crash=1 -max_total_time=30 -exact_artifact_path=NAME FILE
# has shrunk it with the unmended build.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(dirname "$here")/build
seconds=$1
shift
[ $# != 0 ] || set -- $(ls "$build/fuzz/targets")

export UBSAN_OPTIONS=print_stacktrace=1
export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer-19)

run_target() {
    local name=$1 work=$build/fuzz/runs/$1 seeds options
    source "$build/fuzz/targets/$name"
    rm -rf "$work/seeds"
    mkdir -p "$work/seeds" "$work/corpus"
    (cd "$build/fixtures" && "$here/copy-seeds.py" "$work/seeds" $seeds) || return

    # New inputs go to the first folder, which lasts from run to run.
    local arguments=(-max_total_time="$seconds" "$work/corpus" "$work/seeds")
    [ "$seconds" != 0 ] || arguments=(-runs=0 "$work/seeds")
    [ ! -d "$here/finds/$name" ] || arguments+=("$here/finds/$name")

    if "$build/fuzz/bin/fuzz-$name" -max_len=4096 -timeout=20 -artifact_prefix="$work/" $options "${arguments[@]}" \
        >"$work/log" 2>&1; then
        echo "$name: $(grep -a '^Done' "$work/log"), $(grep -a DONE "$work/log" | grep -o 'cov: [0-9]*')"
    else
        tail -n 60 "$work/log"
        echo "$name: FAILED, see $work/log"
        return 1
    fi
}

runs=()
for name in "$@"; do
    run_target "$name" &
    runs+=($!)
done

status=0
for run in "${runs[@]}"; do
    wait "$run" || status=1
done
exit $status
