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

# What building and testing the engine needs. The image tests compare with ImageMagick and djpeg;
# kesto-convert and the benchmarks read models through the Open Asset Import Library.
KESTO_BUILD_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev libpng-dev libjpeg-dev libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-liberation
    libgl-dev libglu1-mesa-dev libegl1 libgl1-mesa-dri libgtk-3-dev
    xvfb xauth xdotool x11-utils xfonts-base
    imagemagick libjpeg-turbo-progs
    libopenal-dev libmpg123-dev
    lame ffmpeg
    libassimp-dev
)
