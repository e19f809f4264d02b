#!/usr/bin/env bash
# Installs what is missing, builds the app and starts it.
#
# The app reads its backend address and key from build/bin/assets/.env. A
# .env at the top of the checkout (SUPABASE_URL=..., SUPABASE_ANON_KEY=...)
# points it at a real project; without one, the local cloud is started on
# 127.0.0.1 (with the sample state calendar and video table) and used.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target PlumarisRunner App plumaris-localcloud

assets="$root/build/bin/assets"
mkdir -p "$assets"
if [ -s "$root/.env" ]; then
  cp "$root/.env" "$assets/.env"
else
  bash scripts/localcloud.sh start --background --seed --env "$assets/.env"
  # The sample video table links to stand-in hosts of the video service.
  for setting in VIDEO_SERVICE_DOMAIN=video.example.org VIDEO_SHORT_LINK_HOST=v.example.org; do
    grep -q "^${setting%%=*}=" "$assets/.env" || echo "$setting" >>"$assets/.env"
  done
fi

# A desktop session is needed to show the window; without one, use a virtual display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$root/build/bin/PlumarisRunner" "$@"
fi
exec "$root/build/bin/PlumarisRunner" "$@"
