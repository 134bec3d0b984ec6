#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a bounded time from its seed corpus.
# Usage: ./fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${KESTO_BUILD_PACKAGES[@]}" libclang-rt-14-dev

seconds=${1:-60}
shift || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

status=0
for name in "${targets[@]}"; do
    work="fuzz-runs/$name"
    mkdir -p "$work/corpus" "$work/crashes"
    seeds="fuzz/corpus/$name"
    [ -d "$seeds" ] || seeds=""
    # Real files of the shared test data, read as they are, for the parsers they fit.
    shared=""
    case "$name" in
        lwo_object | lwob_triangulator) shared="../shared/testdata/lwo" ;;
    esac
    [ -n "$shared" ] && [ -d "$shared" ] || shared=""
    echo "== fuzz_$name for ${seconds}s"
    # A fatal report is a normal outcome for a fuzz input; a crash, a hang or a leak is a bug.
    if ! (cd "$work" && ../../build-fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix=crashes/ -print_final_stats=1 corpus ${seeds:+"../../$seeds"} ${shared:+"../../$shared"} > log.txt 2>&1); then
        echo "fuzz_$name found a problem: see $work/log.txt and $work/crashes/"
        tail -n 30 "$work/log.txt"
        status=1
    else
        grep -E '^stat::number_of_executed_units' "$work/log.txt" || true
    fi
done
exit $status
