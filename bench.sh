#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all (or the ones named).
# Usage: ./bench.sh [NAME...]   (NAME is bench/NAME.cpp)
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${KESTO_BUILD_PACKAGES[@]}"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for source in bench/*.cpp; do names+=("$(basename "$source" .cpp)"); done
fi

# Only the benchmarks and what they need are built.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target "${names[@]/#/bench_}"
for name in "${names[@]}"; do
    echo "== bench_$name"
    ./build-bench/bench_"$name"
done
