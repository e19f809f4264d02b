#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   PLUMARIS_SANITIZE=0  skips the AddressSanitizer/UBSan pass.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh

jobs="$(nproc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

if [ "${PLUMARIS_SANITIZE:-1}" != "0" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLUMARIS_SANITIZE=ON -DPLUMARIS_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$jobs"
  # Qt's own plug-ins leak a little at exit; leaks are not what this pass is for.
  (cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
fi
