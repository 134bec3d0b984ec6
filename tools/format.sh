#!/usr/bin/env bash
# Formats every tracked C++ file as .clang-format says, in place. With --check nothing is changed:
# each file that differs is named with its first difference, and the exit code is 1 when one does.
# Usage: tools/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--check" ]; then
    mode=(--dry-run -Werror)
elif [ $# -eq 0 ]; then
    mode=(-i)
else
    echo "usage: tools/format.sh [--check]" >&2
    exit 2
fi
git ls-files -z -- '*.h' '*.cpp' '*.c' | xargs -0 -r clang-format --style=file "${mode[@]}" || exit 1
