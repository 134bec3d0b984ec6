#!/usr/bin/env bash
# The main job: build everything and play the show. The player is not built yet, so for now this
# builds everything and says what can run.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${KESTO_BUILD_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

cat <<TEXT

Kesto Demo is built in build/. The player (kesto-demo) and the show do not exist yet.
What runs so far:
  build/kesto-inspect           the inspector; run it alone to list its commands
  ./test.sh                     every test of the engine built so far
TEXT
