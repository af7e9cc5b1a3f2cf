#!/usr/bin/env bash
# Installs what is missing, then either builds the game and starts it (play) or builds everything
# and runs every test (test). Meant for a Debian 12 machine, run as root from anywhere. Both modes
# build in build/, each passing its own options, so either may follow the other.
set -euo pipefail
mode=${1:-play}
cd "$(dirname "$0")/.."

# What building and running the game needs; the tests, benchmarks and fuzz targets need the rest
# (Mesa's EGL and software OpenGL give the tests a renderer with a largest texture).
play_packages=(build-essential cmake libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev)
test_packages=(pkg-config git fonts-dejavu-core libegl-mesa0 libgl1-mesa-dri
               googletest libgtest-dev libbenchmark-dev
               xvfb xauth xdotool imagemagick python3 python3-pil clang libclang-rt-14-dev)

install_missing() {  # install_missing PACKAGE...
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

jobs=$(nproc)
configure() {  # configure DIR [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
}
build() {  # build DIR [cmake options...]: every target
    configure "$@"
    cmake --build "$1" -j "$jobs"
}

case "$mode" in
play)
    install_missing "${play_packages[@]}"
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELIN_TESTS=OFF -DKORVELIN_BENCHMARKS=OFF
    cmake --build build -j "$jobs" --target korvelin
    exec build/korvelin
    ;;
test)
    install_missing "${play_packages[@]}" "${test_packages[@]}"
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELIN_TESTS=ON -DKORVELIN_BENCHMARKS=ON
    ctest --test-dir build --output-on-failure -j "$jobs"
    # The same targets again with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DKORVELIN_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE e2e
    # Each parser under libFuzzer for a bounded time, all at once, on a copy of its seeds so
    # that the committed corpus stays as it is; a crash or a failed check fails the script.
    # The targets keep their scratch files under the same temporary folder.
    build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DKORVELIN_FUZZ=ON -DKORVELIN_TESTS=OFF
    fuzz_dir=$(mktemp -d)
    mkdir -p build-fuzz/artifacts
    fuzz_targets=(scoreReader scoreWriter utf8 difficulty wordList)
    pids=()
    for target in "${fuzz_targets[@]}"; do
        cp -r "fuzz/corpus/$target" "$fuzz_dir/$target"
        TMPDIR="$fuzz_dir" build-fuzz/fuzz/"$target" -max_total_time=30 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
            -artifact_prefix="build-fuzz/artifacts/$target-" "$fuzz_dir/$target" >"$fuzz_dir/$target.log" 2>&1 &
        pids+=("$!")
    done
    i=0
    for target in "${fuzz_targets[@]}"; do
        if ! wait "${pids[$i]}"; then
            kill "${pids[@]}" 2>/dev/null || true
            cat "$fuzz_dir/$target.log"
            echo "fuzz target $target failed; its input is in build-fuzz/artifacts"
            exit 1
        fi
        echo "$target: $(grep -h 'stat::number_of_executed_units' "$fuzz_dir/$target.log")"
        i=$((i + 1))
    done
    rm -rf "$fuzz_dir"
    ;;
*)
    echo "usage: tools/setup.sh play|test" >&2
    exit 2
    ;;
esac
