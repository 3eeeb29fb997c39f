# Sourced by the viewer benches that need a real server: starts ostrel-server with demo data on
# a free loopback port, sets $base, and stops it on exit.
root="$(cd "$here/../.." && pwd)"
server="${OSTREL_SERVER_BINARY:-$root/build/backend/ostrel-server}"
[ -x "$server" ] || { echo "bench viewer: build the backend first (make backend)" >&2; exit 1; }
[ -f "$root/ui/build/index.html" ] || { echo "bench viewer: build the UI first (make ui)" >&2; exit 1; }
work="$(mktemp -d)"
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"
mkdir -p "$work/data"
"$server" seed --demo --data-dir "$work/data" >/dev/null 2>&1
"$server" serve --dev --data-dir "$work/data" --listen "127.0.0.1:$port" --log-requests off \
  --ui-dir "$root/ui/build" --public-url "$base" >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do curl -sf "$base/api/health" >/dev/null && break; sleep 0.1; done
