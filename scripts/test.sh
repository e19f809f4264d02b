#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; the
# release build of the benchmarks is compiled too.
#   PLUMARIS_SANITIZE=0|1  skips or forces the AddressSanitizer/UBSan pass
#                          (by default it runs on machines with 6 or more cores).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh

jobs="$(nproc)"
# Line tables only (-g1): every test links the whole app statically, and full
# debug information would take tens of gigabytes across the two passes.
# Warnings are errors in these builds only (PLUMARIS_WERROR): a user's build
# keeps going on a warning the project has not met yet.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DPLUMARIS_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# The README's release build of the benchmarks and the local cloud: -O3
# inlines further and finds warnings that -O2 does not. Only what those
# programs need is compiled, without the tests.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUMARIS_BUILD_TESTS=OFF -DPLUMARIS_WERROR=ON \
  >/dev/null
cmake --build build-release -j "$jobs" --target benchmarks plumaris-localcloud

# The sanitizer pass doubles the build; on small machines it is left out
# unless asked for (PLUMARIS_SANITIZE=1).
sanitize="${PLUMARIS_SANITIZE:-auto}"
if [ "$sanitize" = "auto" ]; then
  if [ "$jobs" -ge 6 ]; then sanitize=1; else sanitize=0; fi
fi
if [ "$sanitize" != "0" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DPLUMARIS_SANITIZE=ON \
    -DPLUMARIS_BUILD_BENCH=OFF -DPLUMARIS_WERROR=ON >/dev/null
  cmake --build build-asan -j "$jobs"
  # Qt's own plug-ins leak a little at exit; leaks are not what this pass is for.
  # The scripted tests of the server, the SQL and the JavaScript client have no
  # code of ours to instrument, and the fuzzers build with their own
  # sanitizers; they ran above.
  (cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs" -E "^(js_supabase_client|cloud_sql|localcloud_.*|fuzz_readers)$")
fi
