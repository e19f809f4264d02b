#!/usr/bin/env bash
# Starts a local cloud on a free port with the sample calendar and video table, runs the JavaScript client's
# test against it, and stops it again.  usage: run_js_test.sh PATH/TO/plumaris-localcloud
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
server=${1:?path of plumaris-localcloud}

if [ ! -d "$here/node_modules/@supabase/supabase-js" ] || [ ! -d "$here/node_modules/ws" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

key=js-test-anon-key
"$server" --data "$work/cloud.json" --load-only \
  --load-calendar "$root/localcloud/samples/calendario-quintana-roo-2026-2027.json" \
  --load-videoteca "$root/localcloud/samples/videoteca_completa.json"
"$server" --port 0 --anon-key "$key" --data "$work/cloud.json" --quiet >"$work/out" 2>&1 &
pid=$!
# Up to a minute for the first line: a loaded machine starts it late.
for _ in $(seq 1 600); do
  if grep -q '^listening on ' "$work/out" 2>/dev/null; then break; fi
  kill -0 "$pid" 2>/dev/null || { cat "$work/out"; exit 1; }
  sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$work/out" | head -1)
[ -n "$url" ] || { echo "the local cloud did not start"; cat "$work/out"; exit 1; }

cd "$here"
LOCALCLOUD_URL="$url" LOCALCLOUD_ANON_KEY="$key" node --test --test-reporter=spec localcloud.test.mjs || {
  status=$?
  echo "--- server output ---"
  cat "$work/out"
  exit "$status"
}
