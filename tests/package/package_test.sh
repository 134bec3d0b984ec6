#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from the build folder, unpacked into a
# temporary root with dpkg -x, its dependencies computed, lintian without errors, and the installed
# programs working from there: the installed kesto-inspect checks the installed show, the installed
# player finds that show on its own and plays it under a private X server.
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/out/kesto-demo_"$version"_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libopenal1 libmpg123 libpng16 libgtk-3; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }
grep '^W:' "$work/lintian.log" || true

root=$work/root
dpkg -x "$deb" "$root"
for path in usr/bin/kesto-demo usr/bin/qar usr/bin/kesto-capture usr/bin/kesto-inspect usr/bin/kesto-convert \
    usr/bin/kesto-preview usr/share/kesto-demo/kesto-demo.qar usr/share/kesto-demo/kesto-demo-sfx-fps.dem \
    usr/share/man/man1/kesto-demo.1.gz usr/share/man/man5/kesto-demo-script.5.gz \
    usr/share/applications/kesto-demo.desktop usr/share/icons/hicolor/32x32/apps/kesto-demo.png \
    usr/share/mime/packages/kesto-demo.xml usr/share/bash-completion/completions/qar \
    usr/share/doc/kesto-demo/copyright; do
    [ -e "$root/$path" ] || fail "$path is not in the package"
done
for program in kesto-demo qar kesto-capture kesto-inspect kesto-convert kesto-preview; do
    "$root/usr/bin/$program" --version | grep -q "^$program $version" || fail "$program --version"
done
desktop-file-validate "$root/usr/share/applications/kesto-demo.desktop" || fail "the desktop entry"

# The installed show, checked by the installed tool: the script with both switches on holds every
# command of the other three.
"$root/usr/bin/kesto-inspect" check --strict "$root/usr/share/kesto-demo/kesto-demo.qar" kesto-demo-sfx-fps.dem ||
    fail "kesto-inspect check --strict of the installed show"

# The installed player, started with no archive from a folder without one, plays the installed show
# (with its sound on OpenAL Soft's silent output) until Escape.
# The server does not reset when xdotool, its only client then, quits: a player connecting during a
# reset is refused.
mkdir -p "$work/empty" "$work/config"
export XDG_CONFIG_HOME=$work/config ALSOFT_DRIVERS=null NO_AT_BRIDGE=1 PLAYER=$root/usr/bin/kesto-demo
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
    cd "$1"
    "$PLAYER" --no-dialog --window 2>"$1/stderr" &
    player=$!
    for attempt in $(seq 600); do
        window=$(xdotool search --onlyvisible --name "^Kesto Demo\$" 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        kill -0 $player 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window came up" >&2; cat "$1/stderr" >&2; exit 1; }
    xdotool windowfocus --sync "$window" key Escape
    wait $player
' player "$work/empty" || fail "the installed player did not play the installed show"
[ ! -s "$work/empty/stderr" ] || { cat "$work/empty/stderr" >&2; fail "the player reported"; }
echo "package $deb: installed programs, show, pages and desktop files work"
