#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, configures, builds, and runs the app or the tests.
#   ./kap.sh run [kapwin options]   the app (a window where there is a display, else the headless tour)
#   ./kap.sh test                   the test suite (CI preset: warnings are errors)
#   ./kap.sh asan                   the test suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   ./kap.sh clang                  the test suite built with clang (warnings are errors)
#   ./kap.sh bench                  the benchmarks
#   ./kap.sh fuzz [SECONDS]         each libFuzzer harness of fuzz/ for SECONDS (default 20), from its seed corpus
#   ./kap.sh monkey [PASSES]        random taps and drags over every screen under ASan + UBSan (default 1500 passes)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ clang-14 pkg-config ccache
          libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev libfreetype-dev libpugixml-dev libfmt-dev libbox2d-dev
          libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          libimgui-dev xvfb xdotool xauth)
# Only `./kap.sh fuzz` needs these: libFuzzer comes with clang.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
FUZZERS=(fuzz_atlas fuzz_anim fuzz_tsv fuzz_script)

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
if [ "$cmd" = fuzz ]; then PACKAGES+=("${FUZZ_PACKAGES[@]}"); fi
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
    fuzz)
        build fuzz
        seconds=${1:-20}
        for f in "${FUZZERS[@]}"; do
            # New inputs go to a working corpus in the build folder; the seeds in fuzz/corpus stay as they are.
            work=build/fuzz/corpus/$f
            mkdir -p "$work" build/fuzz/crashes
            echo "== $f: ${seconds} s"
            status=0
            ./build/fuzz/fuzz/"$f" "$work" "fuzz/corpus/$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
                -max_len=4096 -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$f-" >"build/fuzz/$f.log" 2>&1 || status=$?
            grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "build/fuzz/$f.log" || true
            if [ "$status" -ne 0 ]; then
                tail -n 40 "build/fuzz/$f.log" >&2
                echo "$f failed (exit $status): the input is in build/fuzz/crashes, the log in build/fuzz/$f.log" >&2
                exit 1
            fi
        done
        ;;
    monkey)
        build asan
        export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
        KAP_MONKEY_PASSES=${1:-1500} ./build/asan/tests/kap_tests --gtest_filter='Monkey*'
        ;;
    *)
        echo "usage: $0 run|test|asan|clang|bench|fuzz|monkey" >&2
        exit 2
        ;;
esac
