#!/usr/bin/env bash
# The main job: installs what is missing, builds the engine and the show, and plays it. Where no
# display is available it renders the show to a video with kesto-capture instead and says where it is.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${KESTO_BUILD_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
build/qar verify build/kesto-demo.qar

has_display() {
    [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if has_display; then
    echo "Starting the player: choose a display mode and press Run Demo."
    cd build
    exec ./kesto-demo
fi

video=build/kesto-demo.mp4
echo "No display is available here, so the show is rendered offline with kesto-capture instead."
build/kesto-capture --size 640x480 --fps 30 --wav build/kesto-demo.wav --video "$video" \
    build/kesto-demo.qar kesto-demo-sfx.dem
if [ -f "$video" ]; then
    echo "The show is in $video (its sound also in build/kesto-demo.wav)."
else
    echo "ffmpeg could not make a video: the show's frames are in build/kesto-demo-frames/ and its sound in build/kesto-demo.wav."
fi
