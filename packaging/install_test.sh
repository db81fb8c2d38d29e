#!/usr/bin/env bash
# Installs the build into a temporary prefix, then runs what was installed: the server with its
# installed edition settings and a fresh database, and the client, headless, from the prefix,
# which must find its resources there and log on.
#   packaging/install_test.sh <build-dir>
set -euo pipefail

BUILD=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelora-install-XXXXXX")
PREFIX=$WORK/prefix
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "install test: $*" >&2
  for log in "$WORK"/*.log; do
    [ -f "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
  done
  exit 1
}

for component in client server; do
  cmake --install "$BUILD" --prefix "$PREFIX" --component "$component" >"$WORK/install-$component.log" \
    || fail "cmake --install --component $component failed"
done

for file in bin/pelora bin/pelora-server share/pelora/resources/editions.json \
    share/pelora/resources/Sound/man/m_call.wav share/pelora/resources/Loading/Layer_Loading.csb \
    share/applications/pelora.desktop share/icons/hicolor/256x256/apps/pelora.png \
    share/pelora-server/editions.json share/doc/pelora-server/examples/pelora-server.service; do
  [ -s "$PREFIX/$file" ] || fail "$file is not installed"
done
[ ! -e "$PREFIX/share/pelora/resources/.pelora-art.stamp" ] || fail "the build's stamp was installed"
grep -qx 'Exec=pelora' "$PREFIX/share/applications/pelora.desktop" || fail "desktop entry without Exec"
grep -qx 'Icon=pelora' "$PREFIX/share/applications/pelora.desktop" || fail "desktop entry without Icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$PREFIX/share/applications/pelora.desktop" || fail "invalid desktop entry"
fi

# The server: a private state directory, one account, a free loopback port.
umask 077
STATE=$WORK/state
mkdir -p "$STATE"
od -An -N6 -tx1 /dev/urandom | tr -d ' \n' >"$WORK/password"
"$PREFIX/bin/pelora-server" account add --db "$STATE/pelora-server.db" --id inst01 --nick installed \
  --password-file "$WORK/password" >"$WORK/account.log" 2>&1 || fail "account add failed"
"$PREFIX/bin/pelora-server" --db "$STATE/pelora-server.db" --bind 127.0.0.1 --port 0 \
  --port-file "$STATE/port" --settings "$PREFIX/share/pelora-server/editions.json" \
  >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 1 200); do
  [ -s "$STATE/port" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || fail "the installed server did not start"
  sleep 0.05
done
[ -s "$STATE/port" ] || fail "the installed server reported no port"
PORT=$(cat "$STATE/port")

# The client: a profile whose saved login is that account (the password in the file backend).
PROFILE=$WORK/profile
mkdir -p "$PROFILE/secrets"
printf '{\n  "PeloraUserID": "inst01"\n}\n' >"$PROFILE/settings.json"
cp "$WORK/password" "$PROFILE/secrets/PeloraUserPWD"
# Run from elsewhere, with nothing pointing at the source tree.
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u PELORA_RESOURCES -u PELORA_SERVER \
  PELORA_USER_DIR="$PROFILE" PELORA_SECRET_FILE=1 \
  "$PREFIX/bin/pelora" --headless --server "127.0.0.1:$PORT" --frames 600 >"$WORK/client.log" 2>&1) \
  || fail "the installed client exited with $?"

grep -qxF "Resources: $PREFIX/share/pelora/resources" "$WORK/client.log" \
  || fail "the client did not take its resources from the prefix"
grep -q "OP_SC_LOGON_PROOF : SUCCESS" "$WORK/client.log" || fail "the installed client did not log on"
if grep -qF "$(cat "$WORK/password")" "$WORK/client.log" "$WORK/server.log"; then
  fail "the password reached a log"
fi
echo "install test: installed under $PREFIX, the client logged on to the installed server"
