#!/usr/bin/env bash
# ./test.sh       installs what is missing, builds and runs the tests
# ./test.sh all   also checks format and lint, and runs the sanitizers, the fuzzers, the benchmarks and AArch64
set -euo pipefail
cd "$(dirname "$0")"
. cmake/packages.sh

CHECK_PACKAGES=(clang libclang-rt-14-dev llvm-14 clang-format clang-tidy)
AARCH64_PACKAGES=(g++-aarch64-linux-gnu qemu-user googletest libstdc++6:arm64 libexpat1-dev:arm64
                  libspeexdsp-dev:arm64 libsndfile1-dev:arm64)

test_preset() {
    echo "== $1"
    cmake --preset "$1" --log-level=WARNING >/dev/null
    cmake --build --preset "$1"
    "${@:2}" ctest --preset "$1" -j "$(nproc)"
}

# Clang 14's sanitizers crash at start under the wide address randomisation of newer kernels.
test_sanitized() {
    if setarch -R true 2>/dev/null; then
        test_preset "$1" setarch -R
    else
        test_preset "$1"
    fi
}

check_style() {
    echo "== format and lint"
    find include src utils system example tests bench -name '*.[ch]' -o -name '*.cpp' |
        xargs clang-format --dry-run --Werror
    find src utils system example -name '*.c' -o -name '*.cpp' |
        xargs -P "$(nproc)" -n 4 clang-tidy -p build/asan --quiet 2>&1 | { grep -v ' warnings\? generated' || true; }
}

case "${1:-}" in
    "")
        need_packages "${BUILD_PACKAGES[@]}"
        test_preset release
        ;;
    all)
        need_packages "${BUILD_PACKAGES[@]}" "${CHECK_PACKAGES[@]}" "${AARCH64_PACKAGES[@]}"
        test_preset release
        bench/run.sh brief
        test_sanitized asan
        test_sanitized tsan
        test_sanitized fuzz
        test_preset aarch64
        check_style
        ;;
    *)
        echo "usage: $0 [all]" >&2
        exit 2
        ;;
esac
