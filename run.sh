#!/usr/bin/env bash
# Installs what is missing, builds, and runs a VoIP call on the example phone. See ./run.sh --help.
set -euo pipefail
project=$(cd "$(dirname "$0")" && pwd)

(
    cd "$project"
    . cmake/packages.sh
    need_packages "${BUILD_PACKAGES[@]}"
    build_quietly tarv-host
)
exec "$project/build/release/bin/tarv-host" "$@"
