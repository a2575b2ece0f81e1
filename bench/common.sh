# Shared set-up of the benchmarks: a release build, a private HOME, a pavlex-devserver on a
# free port, and timing helpers. Sourced by the bench_*.sh scripts.
set -euo pipefail

BENCH_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_BUILD_DIR=${PAVLEX_BENCH_BUILD:-$BENCH_SOURCE_DIR/build/bench}

bench_build() {
    if [ ! -f "$BENCH_BUILD_DIR/build.ninja" ]; then
        cmake -S "$BENCH_SOURCE_DIR" -B "$BENCH_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DPAVLEX_WITH_UI=OFF -DPAVLEX_WITH_TESTS=OFF >&2
    fi
    cmake --build "$BENCH_BUILD_DIR" --parallel "${PAVLEX_BENCH_JOBS:-4}" --target pavlex-cli pavlex-devserver >&2
    CLI=$BENCH_BUILD_DIR/src/cli/pavlex-cli
    DEVSERVER=$BENCH_BUILD_DIR/tools/devserver/pavlex-devserver
}

# The window's benchmarks: a release tree with the widget modules (build/bench-ui); sets
# BENCH_UI_DIR. Only the named targets are built.
bench_build_ui() {
    BENCH_UI_DIR=${PAVLEX_BENCH_UI_BUILD:-$BENCH_SOURCE_DIR/build/bench-ui}
    if [ ! -f "$BENCH_UI_DIR/build.ninja" ]; then
        cmake -S "$BENCH_SOURCE_DIR" -B "$BENCH_UI_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DPAVLEX_WITH_UI=ON -DPAVLEX_WITH_TESTS=OFF >&2
    fi
    cmake --build "$BENCH_UI_DIR" --parallel "${PAVLEX_BENCH_JOBS:-4}" --target "$@" >&2
}

# min / median / max of the numbers given, with the format given (default %.3f).
stats() {
    local format=${STATS_FORMAT:-%.3f}
    python3 -c "
import statistics, sys
v = sorted(float(x) for x in sys.argv[2:])
f = sys.argv[1]
print((f + ' / ' + f + ' / ' + f) % (v[0], statistics.median(v), v[-1]))" "$format" "$@"
}

# A scratch folder, a HOME of its own (so the benchmark never touches the user's settings,
# keyring or work folder) and cleanup of everything started.
bench_setup() {
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/pavlex-bench.XXXXXX")
    export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_CACHE_HOME=$WORK/home/.cache
    export XDG_STATE_HOME=$WORK/home/.local/state XDG_DATA_HOME=$WORK/home/.local/share
    mkdir -p "$HOME"
    SERVER_PID=
    trap bench_cleanup EXIT
}

bench_cleanup() {
    if [ -n "${SERVER_PID:-}" ]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}

# bench_server [switches...]: starts pavlex-devserver; sets HOST, CA, SERVER_PID.
bench_server() {
    mkdir -p "$WORK/server"
    "$DEVSERVER" --data "$WORK/server" --port 0 "$@" >"$WORK/server.out" 2>"$WORK/server.err" &
    SERVER_PID=$!
    for _ in $(seq 1 200); do
        if grep -q '^pavlex-devserver listening=' "$WORK/server.out" 2>/dev/null; then
            break
        fi
        sleep 0.05
    done
    HOST=$(sed -n 's/^pavlex-devserver listening=//p' "$WORK/server.out")
    CA=$(sed -n 's/^pavlex-devserver ca=//p' "$WORK/server.out")
    [ -n "$HOST" ] || { cat "$WORK/server.err" >&2; echo "devserver did not start" >&2; exit 1; }
}

# A token for curl, as the client gets one.
bench_token() {
    curl -sS --cacert "$CA" -d connect_un=demo -d connect_pw=demo \
        "https://$HOST/api/pavlex/get_token/" |
        python3 -c 'import json,sys; d=json.load(sys.stdin); print((d.get("root") or d)["api_token"])'
}

# curl_upload FILE: one project upload the way the client sends it.
curl_upload() {
    curl -sS -o /dev/null --cacert "$CA" -F "auth_token=$TOKEN" -F folder_id=201 \
        -F output_format=json -F project_id=12 -F "media_file=@$1" \
        "https://$HOST/api/pavlex/put_project_file/"
}

# pavlex-cli with a sign-in for this command only.
cli() {
    echo demo | "$CLI" --server "$HOST" --user demo --password-stdin --ca-file "$CA" "$@"
}

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
ratio() { python3 -c "print(f'{$1 / $2:.3f}')"; }
