#!/usr/bin/env bash
# The main job: build everything and play the show. The show is not made yet, so for now this
# builds everything and says what can run.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${KESTO_BUILD_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

cat <<TEXT

Kesto Demo is built in build/. The show (kesto-demo.qar) does not exist yet.
What runs so far:
  build/kesto-demo              the player: run it in a folder that holds a kesto-demo.qar
  build/qar                     packs, lists, extracts and verifies archives
  build/kesto-inspect           the inspector; run it alone to list its commands
  ./test.sh                     every test of the engine built so far
TEXT
