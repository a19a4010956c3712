#!/usr/bin/env bash
# Requests per second of crewmark-server answering the demo company's client
# list (GET /api/clients?dataid=cmdemo_, with the demo owner's session), beside
# nginx serving the very same reply bytes from a file: the cost of the HTTP
# engine and the route over the bare minimum for those bytes.
#
#   bench/http_throughput.sh [BUILD_DIR]      (default build/)
#
# Needs wrk, curl, python3 and nginx (nginx-light). Both servers run on free
# loopback ports under this script and are stopped when it ends. WRK_ARGS
# changes the load (default -t2 -c32 -d10s); NGINX_WORKERS the nginx worker
# processes (default 1: one I/O thread, as the server's engine has).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
server_bin=$build/bin/crewmark-server
read -r -a wrk_args <<< "${WRK_ARGS:--t2 -c32 -d10s}"
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
for tool in wrk curl python3 "$nginx_bin" "$server_bin"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d)
server_pid=
nginx_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

"$server_bin" --listen 127.0.0.1:0 --database "sqlite:$work/bench.sqlite" --demo >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do grep -q 'listening on' "$work/server.out" && break; sleep 0.1; done
base=$(grep -o 'http://[^ ]*' "$work/server.out" | head -1)
password=$(grep -o 'with password [^ ]*' "$work/server.out" | awk '{print $3}')
email=$(grep -o 'sign in as [^ ]*' "$work/server.out" | awk '{print $4}')
token=$(curl -sf -H 'Content-Type: application/json' \
  -d "{\"emailid\":\"$email\",\"password\":\"$password\"}" "${base}backend/api.php?action=login" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["user"]["token"])')
url="${base}api/clients?dataid=cmdemo_"
mkdir -p "$work/www"
curl -sf -H "Authorization: Bearer $token" -o "$work/www/clients.json" "$url"

nginx_port=$(free_port)
cat >"$work/nginx.conf" <<CONF
worker_processes ${NGINX_WORKERS:-1};
pid $work/nginx.pid;
error_log $work/nginx.error.log;
events { worker_connections 1024; }
http {
  access_log off;
  default_type application/json;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
CONF
"$nginx_bin" -p "$work" -c "$work/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/clients.json" && break; sleep 0.1; done

echo "reply: $(stat -c %s "$work/www/clients.json") bytes; wrk ${wrk_args[*]}"
echo "== crewmark-server $url"
wrk "${wrk_args[@]}" -H "Authorization: Bearer $token" "$url"
echo "== nginx, the same bytes from a file"
wrk "${wrk_args[@]}" "http://127.0.0.1:$nginx_port/clients.json"
