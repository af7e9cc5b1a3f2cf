#!/usr/bin/env bash
# Installs what is missing, builds Korvelin and then either starts the game (play) or runs
# every test (test). Meant for a Debian 12 machine, run as root from anywhere.
set -euo pipefail
mode=${1:-play}
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config git
          libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
          googletest libgtest-dev libbenchmark-dev
          xvfb xauth xdotool imagemagick python3 python3-pil clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
build() {  # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "$mode" in
play)
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec build/korvelin
    ;;
test)
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ctest --test-dir build --output-on-failure -j "$jobs"
    # The same targets again with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DKORVELIN_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE e2e
    ;;
*)
    echo "usage: tools/setup.sh play|test" >&2
    exit 2
    ;;
esac
