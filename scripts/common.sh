# Shared set-up for the project's commands: Debian packages, configure and build.
# Sourced by scripts/start and scripts/test; safe to run again (everything is idempotent).

set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VANTREL_BUILD_DIR:-$ROOT/build}"

# Every Debian package the build, the tests and the programs need.
VANTREL_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source juce-tools
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev
    libxrender-dev libgl-dev libgtk-3-dev libcurl4-openssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # ThreadSanitizer's runtime, for ./scripts/test --sanitize=thread.
    libtsan2
    xvfb xauth x11-utils x11-apps imagemagick
    libxtst6 libgl1-mesa-dri
    # System faces for the characters the embedded faces lack: symbols, and CJK scripts.
    fonts-dejavu-core fonts-wqy-microhei
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing=()
    for p in "${VANTREL_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing Debian packages: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Parallel jobs for building and testing: every core, unless VANTREL_JOBS says otherwise.
njobs() {
    local n
    n=$(nproc 2>/dev/null || echo 2)
    echo "${VANTREL_JOBS:-$n}"
}

configure_and_build() {
    local build_tests="$1"; shift
    export CCACHE_BASEDIR="$ROOT"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
    # ccache caches what is compiled with the build's precompiled headers only when told to
    # ignore what it cannot see inside them (time macros and definitions made there).
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVANTREL_BUILD_TESTS="$build_tests" "$@"
    cmake --build "$BUILD_DIR" -j "$(njobs)" ${VANTREL_BUILD_TARGET:+--target "$VANTREL_BUILD_TARGET"}
}
