#!/usr/bin/env bash
# ./dev run: start the local game server on loopback with a private database under .dev/,
# make a demo account the first time, point a client profile at it, run the client, and stop
# the server when the client exits.
#   tools/dev-run.sh <build-dir> [client args]
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: tools/dev-run.sh <build-dir> [client args]" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEV=$ROOT/.dev
SERVER=$BUILD/server/pelora-server
CLIENT=$BUILD/app/pelora
DB=$DEV/accounts.db
PASSWORD_FILE=$DEV/demo-password
DEMO_ID=demo01
DEMO_NICK=demo

# Everything under .dev/ is for this user only: the database holds password equivalents.
umask 077
mkdir -p "$DEV"
chmod 700 "$DEV"

if [ ! -x "$SERVER" ]; then
  echo "dev run: $SERVER is missing; build first (./dev build)" >&2
  exit 1
fi

# The demo account, once: a random password kept in .dev/demo-password (0600). It is never
# printed; read the file to log in by hand.
create_demo_account() {
  local fresh=$PASSWORD_FILE.new
  # 12 lower-case hex characters: within the client's own password rules.
  od -An -N6 -tx1 /dev/urandom | tr -d ' \n' >"$fresh"
  printf '\n' >>"$fresh"
  # Play silver for many games at the lowest stakes (a Big Two game there can cost more than
  # a sign-up's 1,000,000): enough for `./dev run --autoplay 10` and more.
  if ! "$SERVER" account add --db "$DB" --id "$DEMO_ID" --nick "$DEMO_NICK" \
      --silver 1000000000 --password-file "$fresh"; then
    rm -f "$fresh"
    echo "dev run: could not create the demo account; to start over, remove $DEV" >&2
    exit 1
  fi
  mv "$fresh" "$PASSWORD_FILE"
  echo "dev run: created the demo account '$DEMO_ID' (password in $PASSWORD_FILE)"
}

# The client's user directory: its saved login is the demo account. The saved password lives
# in protected storage; for this dev profile the file backend (PELORA_SECRET_FILE=1) keeps it
# in secrets/PeloraUserPWD, mode 0600 in a 0700 directory.
prepare_client_profile() {
  local profile=$DEV/profile
  mkdir -p "$profile/secrets"
  chmod 700 "$profile" "$profile/secrets"
  # The client owns settings.json once it exists; it only gets the saved ID when it has none.
  if ! grep -q '"PeloraUserID"' "$profile/settings.json" 2>/dev/null; then
    printf '{\n  "PeloraUserID": "%s"\n}\n' "$DEMO_ID" >"$profile/settings.json"
  fi
  tr -d '\n' <"$PASSWORD_FILE" >"$profile/secrets/PeloraUserPWD"
  chmod 600 "$profile/secrets/PeloraUserPWD" "$profile/settings.json"
}

# The sandbox store's key pair, once: the private key stays in .dev/sandbox-store.key (0600)
# for the client's desktop host, the server gets the public key to check its receipts.
STORE_KEY=$DEV/sandbox-store.key
STORE_PUBLIC=$DEV/sandbox-store.pub
make_store_keys() {
  rm -f "$STORE_KEY" "$STORE_PUBLIC.new"
  if ! "$SERVER" store keygen --private-key "$STORE_KEY" >"$STORE_PUBLIC.new"; then
    rm -f "$STORE_KEY" "$STORE_PUBLIC.new"
    echo "dev run: could not make the sandbox store's keys" >&2
    exit 1
  fi
  mv "$STORE_PUBLIC.new" "$STORE_PUBLIC"
}

if [ ! -s "$PASSWORD_FILE" ]; then
  create_demo_account
fi
prepare_client_profile
if [ ! -s "$STORE_KEY" ] || [ ! -s "$STORE_PUBLIC" ]; then
  make_store_keys
fi

PORT_FILE=$DEV/server.port
rm -f "$PORT_FILE"
"$SERVER" --db "$DB" --bind 127.0.0.1 --port 0 --port-file "$PORT_FILE" \
  --store-key "$(cat "$STORE_PUBLIC")" >>"$DEV/server.log" 2>&1 &
SERVER_PID=$!
stop_server() {
  if kill -0 "$SERVER_PID" 2>/dev/null; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
}
trap stop_server EXIT INT TERM

# The server writes its port once it listens.
for _ in $(seq 1 100); do
  [ -s "$PORT_FILE" ] && break
  if ! kill -0 "$SERVER_PID" 2>/dev/null; then
    echo "dev run: the server did not start; see $DEV/server.log" >&2
    tail -n 5 "$DEV/server.log" >&2 || true
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$PORT_FILE" ]; then
  echo "dev run: the server did not report its port; see $DEV/server.log" >&2
  exit 1
fi
PORT=$(cat "$PORT_FILE")
echo "dev run: server on 127.0.0.1:$PORT (log: $DEV/server.log)"

if [ ! -x "$CLIENT" ]; then
  echo "dev run: the client ($CLIENT) is not built yet; the server started fine, stopping it"
  exit 0
fi

set +e
PELORA_USER_DIR=$DEV/profile PELORA_SECRET_FILE=1 PELORA_SANDBOX_STORE_KEY=$STORE_KEY \
  "$CLIENT" --server "127.0.0.1:$PORT" "$@"
status=$?
set -e
exit "$status"
