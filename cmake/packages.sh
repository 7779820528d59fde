# Sourced by the scripts. Installs the Debian packages that are missing.

BUILD_PACKAGES=(g++ cmake ninja-build libexpat1-dev libspeexdsp-dev libsndfile1-dev libgtest-dev libgmock-dev
                libbenchmark-dev)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

need_packages() {
    if ! command -v apt-get >/dev/null; then
        echo "There is no apt here. If what follows fails, install your system's forms of: $*" >&2
        return
    fi
    local package native missing=()
    native=$(dpkg --print-architecture)
    for package in "$@"; do
        # A bare name would also be satisfied by the package of another processor.
        if ! dpkg-query -W -f '${Package}:${Architecture} ${db:Status-Status}\n' "${package%:*}" 2>/dev/null |
            grep -xF -e "$package installed" -e "$package:$native installed" -e "$package:all installed" >/dev/null; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi
    echo "Installing ${missing[*]}" >&2
    for package in "${missing[@]}"; do
        if [[ $package == *:* ]]; then
            as_root dpkg --add-architecture "${package#*:}"
        fi
    done
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# Builds the release preset, or some of its targets, and speaks only if that fails.
build_quietly() {
    local output
    if [ ! -f build/release/build.ninja ]; then
        echo "Building, which takes a minute the first time" >&2
    fi
    if ! output=$(cmake --preset release 2>&1 && cmake --build --preset release --target "$@" 2>&1); then
        echo "$output" >&2
        return 1
    fi
}
