#!/usr/bin/env bash
# The local cloud: a stand-in of the hosted backend on 127.0.0.1, for development without an account.
#
#   scripts/localcloud.sh [start] [options]   build if needed, then serve (foreground unless --background)
#   scripts/localcloud.sh seed [options]      load the sample state calendar and video table, then exit
#   scripts/localcloud.sh stop [options]      stop the instance started with --background
#
# Options:
#   --port N           port on 127.0.0.1 (default 54321)
#   --data FILE        data file (default ~/.local/share/Plumaris/localcloud.json)
#   --env FILE         write SUPABASE_URL / SUPABASE_ANON_KEY for the app there, unless that file already
#                      holds the user's own values
#   --anon-key KEY     public client key (default $PLUMARIS_LOCALCLOUD_ANON_KEY or a fixed local one)
#   --build-dir DIR    CMake build folder (default build/)
#   --seed             start: load the samples before serving
#   --calendar FILE    seed: state calendar file (default localcloud/samples/calendario-quintana-roo-2026-2027.json)
#   --videoteca FILE   seed: video table file (default localcloud/samples/videoteca_completa.json)
#   --background       start: serve in the background (log and pid file beside the data file)
#   -- ARGS            further options for plumaris-localcloud (for example --jwt-expiry 60)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

command=start
case "${1:-}" in start|seed|stop) command=$1; shift ;; esac

port=54321
data="${XDG_DATA_HOME:-$HOME/.local/share}/Plumaris/localcloud.json"
env_file=""
anon_key="${PLUMARIS_LOCALCLOUD_ANON_KEY:-plumaris-localcloud-anon-key}"
build_dir="$root/build"
seed=0
background=0
calendar="$root/localcloud/samples/calendario-quintana-roo-2026-2027.json"
videoteca="$root/localcloud/samples/videoteca_completa.json"
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?}; shift 2 ;;
    --data) data=${2:?}; shift 2 ;;
    --env) env_file=${2:?}; shift 2 ;;
    --anon-key) anon_key=${2:?}; shift 2 ;;
    --build-dir) build_dir=${2:?}; shift 2 ;;
    --seed) seed=1; shift ;;
    --calendar) calendar=${2:?}; shift 2 ;;
    --videoteca) videoteca=${2:?}; shift 2 ;;
    --background) background=1; shift ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) echo "localcloud.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

data_dir=$(dirname "$data")
pid_file="$data_dir/localcloud.pid"
log_file="$data_dir/localcloud.log"
url="http://127.0.0.1:$port"
server="$build_dir/bin/plumaris-localcloud"

running_pid() {
  [ -f "$pid_file" ] || return 1
  local pid
  pid=$(cat "$pid_file")
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q plumaris-localcloud || return 1
  echo "$pid"
}

build() {
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build_dir" --target plumaris-localcloud >/dev/null
}

marker="# Written by scripts/localcloud.sh for the local cloud; delete this file to point the app elsewhere."
write_env() {
  [ -n "$env_file" ] || return 0
  if [ -s "$env_file" ] && ! grep -qxF "$marker" "$env_file"; then
    if grep -qE '^[[:space:]]*SUPABASE_(URL|ANON_KEY)[[:space:]]*=[[:space:]]*[^[:space:]]' "$env_file"; then
      echo "keeping $env_file: it holds your own SUPABASE_URL / SUPABASE_ANON_KEY"
      return 0
    fi
  fi
  mkdir -p "$(dirname "$env_file")"
  local tmp="$env_file.tmp.$$"
  printf '%s\nSUPABASE_URL=%s\nSUPABASE_ANON_KEY=%s\n' "$marker" "$url" "$anon_key" >"$tmp"
  mv -f "$tmp" "$env_file"
  echo "wrote $env_file (SUPABASE_URL=$url)"
}

seed_data() {
  if running_pid >/dev/null; then
    echo "localcloud.sh: stop the running local cloud first (scripts/localcloud.sh stop)" >&2
    exit 1
  fi
  mkdir -p "$data_dir"
  "$server" --data "$data" --load-only --load-calendar "$calendar" --load-videoteca "$videoteca"
}

case "$command" in
  stop)
    if pid=$(running_pid); then
      kill "$pid"
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      rm -f "$pid_file"
      echo "stopped the local cloud (pid $pid)"
    else
      echo "no local cloud of $data is running"
    fi
    ;;
  seed)
    build
    seed_data
    ;;
  start)
    build
    write_env
    if pid=$(running_pid); then
      echo "the local cloud already runs (pid $pid), see $log_file"
      exit 0
    fi
    [ "$seed" = 1 ] && seed_data
    mkdir -p "$data_dir"
    args=(--port "$port" --data "$data" --anon-key "$anon_key" "${extra[@]}")
    if [ "$background" = 0 ]; then
      echo "mailbox: $url/mailbox   (Ctrl+C stops the server)"
      exec "$server" "${args[@]}"
    fi
    nohup "$server" "${args[@]}" >"$log_file" 2>&1 </dev/null &
    pid=$!
    echo "$pid" >"$pid_file"
    for _ in $(seq 1 100); do
      if grep -q '^listening on ' "$log_file" 2>/dev/null; then
        echo "$(head -1 "$log_file") (pid $pid, log $log_file, mailbox $url/mailbox)"
        exit 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$pid_file"
    echo "localcloud.sh: the local cloud did not start:" >&2
    cat "$log_file" >&2
    exit 1
    ;;
esac
