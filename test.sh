#!/usr/bin/env bash
# The one test command: installs what is missing, checks that every include follows the folder order
# and every C++ file the formatting in .clang-format, builds a normal configuration with g++ and a
# sanitized one with clang (so both compilers build it without warnings), and runs every test of
# both. It ends with one line per build ("build: 461 passed, 0 failed, 1 skipped", the reasons for
# skipping on the line after) and a last line over both builds; the exit code is non-zero when either
# build fails to compile or has a failing test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${KESTO_BUILD_PACKAGES[@]}"

echo "== folder order"
if ! tools/layers/check; then
    echo "includes against the order in tools/layers/order" >&2
    exit 1
fi

echo "== formatting"
if ! tools/format.sh --check; then
    echo "files differ from .clang-format: tools/format.sh formats them" >&2
    exit 1
fi

jobs=$(nproc)
build() {
    local dir=$1 compiler=$2
    shift 2
    echo "== building $dir"
    CXX=$compiler cmake -S . -B "$dir" -G Ninja -DKESTO_WERROR=ON "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

# A failed large allocation returns none, as it does outside the sanitizer.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one build's tests and leaves its summary in `summaries`: the counts from ctest's JUnit report,
# the reasons from the skipped tests' own words (the line after GoogleTest's "Skipped").
summaries=()
total_passed=0 total_failed=0 total_skipped=0
run_tests() {
    local dir=$1
    local report="$PWD/$dir/Testing/results.xml"
    rm -f "$report"
    echo "== tests in $dir"
    # The sanitized tests draw without llvmpipe's worker threads and without Mesa's shader cache, whose
    # writer is a thread too: LeakSanitizer's tracer has crashed scanning them at exit, in some memory
    # layouts of some GL test programs, every time.
    local threads=()
    [ "$dir" = build-asan ] && threads=(LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true)
    (cd "$dir" && env "${threads[@]}" ctest --output-on-failure -j "$jobs" --timeout 600 --output-junit "$report") || true
    if [ ! -f "$report" ]; then
        record "$dir" 0 1 0
        summaries+=("    ctest could not run in $dir")
        return
    fi
    local tests failed skipped
    tests=$(suite_count tests "$report") failed=$(suite_count failures "$report") skipped=$(suite_count skipped "$report")
    record "$dir" $((tests - failed - skipped)) "$failed" "$skipped"
    if [ "$skipped" != 0 ]; then
        # ctest keeps every test's output here, skipped ones included.
        local reasons
        reasons=$( (grep -A1 -E ': Skipped$' "$dir/Testing/Temporary/LastTest.log" || true) |
            grep -v -E ': Skipped$|^--$' | sort | uniq -c | sed -E 's/^ *([0-9]+) (.*)/\2 (\1)/' | paste -sd ';' - |
            sed 's/;/; /g')
        summaries+=("    skipped in $dir: ${reasons:-no reason given}")
    fi
}
# One count of the JUnit report's test suite, whose attributes ctest writes one a line.
suite_count() {
    local count
    count=$(grep -m1 -o -E "[[:space:]]$1=\"[0-9]+\"" "$2" | tr -dc 0-9 || true)
    echo "${count:-0}"
}
record() {
    summaries+=("$1: $2 passed, $3 failed, $4 skipped")
    total_passed=$((total_passed + $2)) total_failed=$((total_failed + $3)) total_skipped=$((total_skipped + $4))
}

for config in "build g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo" \
              "build-asan clang++ -DCMAKE_BUILD_TYPE=Debug -DKESTO_SANITIZE=ON"; do
    read -r -a words <<<"$config"
    if build "${words[@]}"; then
        run_tests "${words[0]}"
    else
        record "${words[0]}" 0 1 0
        summaries+=("    ${words[0]} did not compile: no test ran")
    fi
done

echo "== summary"
printf '%s\n' "${summaries[@]}"
if [ "$total_skipped" != 0 ] && grep -qs 'shared test data absent' build*/Testing/Temporary/LastTest.log; then
    echo "    the shared test data lives in ../shared/testdata or KESTO_SHARED_TESTDATA (see README.md)"
fi
echo "all: $total_passed passed, $total_failed failed, $total_skipped skipped"
[ "$total_failed" = 0 ]
