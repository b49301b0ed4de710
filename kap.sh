#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, configures, builds, and runs the app or the tests.
#   ./kap.sh run [kapwin options]   the app (a window where there is a display, else the headless tour)
#   ./kap.sh test                   the test suite (CI preset: warnings are errors)
#   ./kap.sh asan                   the test suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   ./kap.sh clang                  the test suite built with clang (warnings are errors)
#   ./kap.sh bench                  the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ clang-14 pkg-config ccache
          libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev libfreetype-dev libpugixml-dev libfmt-dev
          libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          xvfb xdotool xauth)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:"
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$(nproc)"
}

cmd=${1:-run}
shift || true
install_missing
case "$cmd" in
    run)
        build default
        exec ./build/default/app/kapwin "$@"
        ;;
    test)
        build ci
        export SDL_AUDIODRIVER=dummy
        ctest --preset ci -j"$(nproc)" "$@"
        ;;
    asan)
        build asan
        export SDL_AUDIODRIVER=dummy
        ctest --preset asan -j"$(nproc)" "$@"
        ;;
    clang)
        build clang
        export SDL_AUDIODRIVER=dummy
        ctest --preset clang -j"$(nproc)" "$@"
        ;;
    bench)
        build default
        ./build/default/bench/kap_bench "$@"
        ;;
    *)
        echo "usage: $0 run|test|asan|clang|bench" >&2
        exit 2
        ;;
esac
