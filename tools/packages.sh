# Sourced by the project's commands: installs the Debian packages that are missing, with no prompts.
# Usage: ensure_packages NAME...
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# What building and testing the engine needs, libraries first. Programs and fonts the tests and
# tools run or read:
#   fonts-liberation   the frame counter's "Arial:bold" through fontconfig; the show's title and end card
#   xvfb, xdotool      the player and window tests: a private X server, driven as a user would
#   x11-utils          xwininfo, which finds the player's windows there
#   xfonts-base        the X core fonts SDL's message boxes draw with (no box comes up without them)
#   imagemagick        convert and identify, the image tests' reference PNG decoder; montage, the show's contact
#                      sheet; convert draws the show's title and end card at build time
#   libjpeg-turbo-progs  djpeg, their reference JPEG decoder
#   lame               encodes the show's music at build time
#   ffmpeg             kesto-capture's MP4 (ffprobe reads it back in the tests)
#   libassimp-dev      kesto-convert and the benchmarks read models through the Open Asset Import Library
#   assimp-utils       `assimp info`, the independent reference for the converter tests' counts and boxes
#   parallel, sox      a capture split into segments and joined again, as the README tells it
#   ccache             the build's compiler cache (CMake uses it when installed): a second configuration
#                      or checkout compiles only what differs
#   scdoc              writes the manual pages from their sources in docs/man/
#   dpkg-dev           dpkg-shlibdeps, which computes the Debian package's dependencies for CPack
#   lintian            checks the Debian package (package.sh and the package test)
#   desktop-file-utils desktop-file-validate, the package test's check of the desktop entry
#   bash-completion    the completion test drives the programs' completion through it
#   clang-format-14    tools/format.sh; the check is against clang-format 14's output (clang-format
#                      is the name it is called by)
KESTO_BUILD_PACKAGES=(
    cmake ninja-build ccache g++ clang libclang-rt-14-dev pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
    zlib1g-dev libpng-dev libjpeg-dev libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-liberation
    libgl-dev libglu1-mesa-dev libegl1 libgl1-mesa-dri libgtk-3-dev
    xvfb xauth xdotool x11-utils xfonts-base
    imagemagick libjpeg-turbo-progs
    libopenal-dev libmpg123-dev
    lame ffmpeg assimp-utils parallel sox
    scdoc dpkg-dev lintian desktop-file-utils bash-completion clang-format clang-format-14
)
