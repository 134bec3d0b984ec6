#!/usr/bin/env bash
# The one test command: installs what is missing, checks that every include follows the folder order,
# builds a normal configuration with g++ and a sanitized one with clang (so both compilers build it
# without warnings), and runs every test of both.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${KESTO_BUILD_PACKAGES[@]}"

echo "== folder order"
if ! tools/layers/check; then
    echo "includes against the order in tools/layers/order" >&2
    exit 1
fi

jobs=$(nproc)
status=0
build() {
    local dir=$1 compiler=$2
    shift 2
    CXX=$compiler cmake -S . -B "$dir" -G Ninja -DKESTO_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}
build build g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
build build-asan clang++ -DCMAKE_BUILD_TYPE=Debug -DKESTO_SANITIZE=ON

# A failed large allocation returns none, as it does outside the sanitizer.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
skipped=()
for dir in build build-asan; do
    echo "== tests in $dir"
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
    # ctest keeps every test's output here, skipped ones included.
    skipped+=("$(grep -cx 'shared test data absent' "$dir/Testing/Temporary/LastTest.log" || true)")
done
if [ "${skipped[0]}" != 0 ] || [ "${skipped[1]}" != 0 ]; then
    echo "== ${skipped[0]} tests in build and ${skipped[1]} in build-asan skipped: shared test data absent" \
        "(../shared/testdata or KESTO_SHARED_TESTDATA; see README.md)"
fi
exit $status
