#!/usr/bin/env bash
# Installs what is missing, builds the app and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target PlumarisRunner App

exec "$root/build/bin/PlumarisRunner" "$@"
