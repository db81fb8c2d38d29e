#!/usr/bin/env bash
# Peak resident memory of the headless client at the login screen: starts our own game server
# on loopback (a throwaway database), runs the client with an empty profile (no saved login,
# so it stops at the login screen once every picture is preloaded) for N frames, and prints
# its peak RSS (VmHWM, as /usr/bin/time reports it). With --logon the profile holds a saved
# login of a fresh account, so the client logs on and reaches the channel screen instead.
#   tools/measure-rss.sh [--logon] [build-dir] [frames]    defaults: build-release, 300 (5 s)
set -euo pipefail

LOGON=0
if [ "${1:-}" = "--logon" ]; then
  LOGON=1
  shift
fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build-release}" && pwd)
FRAMES=${2:-300}
SERVER=$BUILD/server/pelora-server
CLIENT=$BUILD/app/pelora
for exe in "$SERVER" "$CLIENT"; do
  if [ ! -x "$exe" ]; then
    echo "measure-rss: $exe is missing; build it first" >&2
    exit 1
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "measure-rss: /usr/bin/time is missing (apt-get install time)" >&2
  exit 1
fi

umask 077
WORK=$(mktemp -d)
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

"$SERVER" --db "$WORK/accounts.db" --bind 127.0.0.1 --port 0 --port-file "$WORK/port" \
  >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 1 100); do
  [ -s "$WORK/port" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || { cat "$WORK/server.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$WORK/port" ] || { echo "measure-rss: the server did not start" >&2; exit 1; }

mkdir -p "$WORK/profile/secrets"
chmod 700 "$WORK/profile" "$WORK/profile/secrets"
WHERE="the login screen"
if [ "$LOGON" = 1 ]; then
  # A throwaway account with a random password, saved the way ./dev run saves the demo's.
  od -An -N6 -tx1 /dev/urandom | tr -d ' \n' >"$WORK/password"
  "$SERVER" account add --db "$WORK/accounts.db" --id rss01 --nick rss \
    --password-file "$WORK/password" >"$WORK/account.log" 2>&1 ||
    { cat "$WORK/account.log" >&2; exit 1; }
  printf '{\n  "PeloraUserID": "rss01"\n}\n' >"$WORK/profile/settings.json"
  cp "$WORK/password" "$WORK/profile/secrets/PeloraUserPWD"
  chmod 600 "$WORK/profile/secrets/PeloraUserPWD"
  WHERE="the channel screen after logon"
fi
env -u DISPLAY -u WAYLAND_DISPLAY PELORA_USER_DIR="$WORK/profile" PELORA_SECRET_FILE=1 \
  /usr/bin/time -f '%M' -o "$WORK/peak" \
  "$CLIENT" --headless --frames "$FRAMES" --server "127.0.0.1:$(cat "$WORK/port")" \
  >"$WORK/client.log" 2>&1 || { tail -n 20 "$WORK/client.log" >&2; exit 1; }

if [ -n "${MEASURE_RSS_LOG:-}" ]; then cp "$WORK/client.log" "$MEASURE_RSS_LOG"; fi
if [ "$LOGON" = 1 ]; then
  grep -q "OP_SC_LOGON_PROOF : SUCCESS" "$WORK/client.log" ||
    echo "measure-rss: warning: the client did not log on (see MEASURE_RSS_LOG)" >&2
else
  grep -q "scene 2" "$WORK/client.log" ||
    echo "measure-rss: warning: no sign of the login screen in the client's log" >&2
fi
PEAK_KIB=$(tail -n 1 "$WORK/peak")
awk -v k="$PEAK_KIB" -v f="$FRAMES" -v w="$WHERE" 'BEGIN { printf "peak RSS at %s (%d frames): %.1f MiB (%d KiB)\n", w, f, k / 1024, k }'
