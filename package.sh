#!/usr/bin/env bash
# Builds the Debian package of the player and its tools: installs what is needed, builds the normal
# configuration in build/, and makes build/kesto-demo_VERSION_ARCH.deb with CPack, its dependencies
# computed by dpkg-shlibdeps; then shows what lintian says of it.
# Install it with: sudo apt-get install ./build/kesto-demo_*.deb
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${KESTO_BUILD_PACKAGES[@]}"
CXX=g++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
(cd build && cpack -G DEB)
lintian --fail-on error build/kesto-demo_*.deb
ls build/kesto-demo_*.deb
