#!/usr/bin/env bash
# Upload speed of pavlex-cli against curl, to two receivers in the same run:
#   - pavlex-devserver (--discard-files), the server the tests use;
#   - bench/fast_sink.py, an independent standard-library TLS receiver that reads and
#     discards bodies in 1 MiB pieces, so that the receiver is not the limit.
# Work: one big file (1 GiB), and 200 small files of 64 KiB. Small files are priced per
# file: a 200-file run minus a 1-file run, so that sign-in and listings drop out. Each curl
# command makes the same requests as pavlex-cli on one kept-alive connection (--next): the
# sign-in, the permissions, the two listings and the quota, then one upload per file, so that
# the whole-command times compare the same work. Each round runs everything once,
# curl and pavlex-cli in alternating order; figures are min/median/max over the rounds of
# the paired ratios. Also the CPU time (user and system) each side spends per GiB sent (the
# big file's run minus the 1-file run), pavlex-cli's peak memory, and how closely the
# devserver's rate limit holds its rate.
#   bench/bench_upload.sh   (PAVLEX_BENCH_ROUNDS=7, PAVLEX_BENCH_SIZE_MIB=1024,
#                            PAVLEX_BENCH_SMALL=200, PAVLEX_BENCH_SMALL_KIB=64)
source "$(dirname "$0")/common.sh"
bench_build
bench_setup
ROUNDS=${PAVLEX_BENCH_ROUNDS:-7}
SIZE_MIB=${PAVLEX_BENCH_SIZE_MIB:-1024}
SMALL=${PAVLEX_BENCH_SMALL:-200}
SMALL_KIB=${PAVLEX_BENCH_SMALL_KIB:-64}

# PDFs are taken as they are, without probing or encoding: only the upload is measured.
BIG=$WORK/big.pdf
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom >"$BIG"
mkdir -p "$WORK/small" "$WORK/one"
for i in $(seq -w 1 "$SMALL"); do
    head -c "$((SMALL_KIB * 1024))" /dev/urandom >"$WORK/small/s$i.pdf"
done
cp "$WORK/small/s$(seq -w 1 "$SMALL" | head -1).pdf" "$WORK/one/"
SMALL_FILES=("$WORK"/small/*.pdf)
ONE_FILE=("$WORK"/one/*.pdf)

bench_server --discard-files
DEV_HOST=$HOST
python3 "$BENCH_SOURCE_DIR/bench/fast_sink.py" --cert "$WORK/server/server.pem" \
    --key "$WORK/server/server-key.pem" >"$WORK/sink.out" 2>"$WORK/sink.err" &
SINK_PID=$!
trap 'kill $SINK_PID 2>/dev/null || true; bench_cleanup' EXIT
for _ in $(seq 1 200); do
    grep -q '^fast-sink listening=' "$WORK/sink.out" 2>/dev/null && break
    sleep 0.05
done
SINK_HOST=$(sed -n 's/^fast-sink listening=//p' "$WORK/sink.out")
[ -n "$SINK_HOST" ] || { cat "$WORK/sink.err" >&2; echo "fast sink did not start" >&2; exit 1; }

HOST=$DEV_HOST
DEV_TOKEN=$(bench_token)

# curl_many HOST TOKEN FILES...: one curl, one kept-alive connection: the sign-in, the
# permissions, the two listings and the quota pavlex-cli asks for, then one request per file.
curl_many() {
    local host=$1 token=$2
    shift 2
    local api=https://$host/api
    local args=(-sS -o /dev/null --cacert "$CA" -d connect_un=demo -d connect_pw=demo
        -d output_format=json "$api/pavlex/get_token/"
        --next -sS -o /dev/null --cacert "$CA" -d "auth_token=$token" -d output_format=json
        -d user_id=7 "$api/pavlex/get_permissions"
        --next -sS -o /dev/null --cacert "$CA" -d "auth_token=$token" -d output_format=json
        -d section=project "$api/main/select_all/"
        --next -sS -o /dev/null --cacert "$CA" -d "auth_token=$token" -d output_format=json
        -d section=project_category -d order_by=sort_order -d where=project_idEQ12
        "$api/main/select_all/"
        --next -sS -o /dev/null --cacert "$CA" -d "auth_token=$token" -d output_format=json
        "$api/pavlex/get_quota/")
    for f in "$@"; do
        args+=(--next -sS -o /dev/null --cacert "$CA" -F "auth_token=$token" -F folder_id=201
            -F output_format=json -F project_id=12 -F "media_file=@$f"
            "https://$host/api/pavlex/put_project_file/")
    done
    # CPU_FILE: where /usr/bin/time writes the command's user and system CPU seconds.
    /usr/bin/time -f '%U %S' -o "${CPU_FILE:-/dev/null}" curl "${args[@]}"
}

# cli_upload NAME HOST RSSFILE FILES...: one pavlex-cli project upload, its time as NAME
# in the results (only the command itself: the check of its answer comes after), its peak
# RSS into RSSFILE.
cli_upload() {
    local name=$1 host=$2 rss=$3
    shift 3
    local t0 t1
    t0=$(now)
    /usr/bin/time -f '%M %U %S' -o "$rss" \
        bash -c 'echo demo | "$0" --server "$1" --user demo --password-stdin --ca-file "$2" \
                 --json upload --project "Harbour Lights (feature)" --folder Footage "${@:5}" \
                 >"$3" 2>"$4"' \
        "$CLI" "$host" "$CA" "$WORK/cli.json" "$WORK/cli.err" "$@"
    t1=$(now)
    echo "$name $(elapsed "$t0" "$t1")" >>"$RESULTS"
    python3 - "$WORK/cli.json" "$#" <<'PY' || { cat "$WORK/cli.err" >&2; exit 1; }
import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(0 if len(r["uploaded"]) == int(sys.argv[2]) and not r["failed"] else 1)
PY
}

RESULTS=$WORK/results.txt
: >"$RESULTS"
# timed NAME COMMAND...: runs the command and appends "NAME seconds" to the results.
timed() {
    local name=$1
    shift
    local t0 t1
    t0=$(now)
    "$@"
    t1=$(now)
    echo "$name $(elapsed "$t0" "$t1")" >>"$RESULTS"
}

for round in $(seq 1 "$ROUNDS"); do
    for receiver in dev sink; do
        if [ $receiver = dev ]; then host=$DEV_HOST token=$DEV_TOKEN; else host=$SINK_HOST token=sink-token; fi
        run_curl() {
            CPU_FILE=$WORK/cpu.big timed "$receiver.big.curl.$round" curl_many "$host" "$token" "$BIG"
            echo "$receiver.cpubig.curl.$round $(tail -1 "$WORK/cpu.big" | awk '{print $1 + $2}')" >>"$RESULTS"
            timed "$receiver.small.curl.$round" curl_many "$host" "$token" "${SMALL_FILES[@]}"
            CPU_FILE=$WORK/cpu.one timed "$receiver.one.curl.$round" curl_many "$host" "$token" "${ONE_FILE[@]}"
            echo "$receiver.cpuone.curl.$round $(tail -1 "$WORK/cpu.one" | awk '{print $1 + $2}')" >>"$RESULTS"
        }
        run_cli() {
            cli_upload "$receiver.big.cli.$round" "$host" "$WORK/rss" "$BIG"
            echo "$receiver.rss.cli.$round $(tail -1 "$WORK/rss" | awk '{print $1}')" >>"$RESULTS"
            echo "$receiver.cpubig.cli.$round $(tail -1 "$WORK/rss" | awk '{print $2 + $3}')" >>"$RESULTS"
            cli_upload "$receiver.small.cli.$round" "$host" "$WORK/rss.small" "${SMALL_FILES[@]}"
            cli_upload "$receiver.one.cli.$round" "$host" "$WORK/rss.one" "${ONE_FILE[@]}"
            echo "$receiver.cpuone.cli.$round $(tail -1 "$WORK/rss.one" | awk '{print $2 + $3}')" >>"$RESULTS"
        }
        # Alternate who goes first, so that neither always meets a warm or a cold cache.
        if [ $((round % 2)) -eq 1 ]; then run_curl; run_cli; else run_cli; run_curl; fi
        echo "round $round, $receiver: $(grep "^$receiver\..*\.$round " "$RESULTS" | tr '\n' ' ')" >&2
    done
done

# The devserver's rate limit: 32 MiB through curl at 8 MiB/s.
RATE=$((8 * 1024 * 1024))
head -c "$((32 * 1024 * 1024))" /dev/urandom >"$WORK/rate.pdf"
curl -sS -o /dev/null --cacert "$CA" "https://$DEV_HOST/__control" -d "{\"rateLimit\": $RATE}"
t0=$(now)
curl -sS -o /dev/null --cacert "$CA" -F "auth_token=$DEV_TOKEN" -F folder_id=201 \
    -F output_format=json -F project_id=12 -F "media_file=@$WORK/rate.pdf" \
    "https://$DEV_HOST/api/pavlex/put_project_file/"
t1=$(now)
curl -sS -o /dev/null --cacert "$CA" "https://$DEV_HOST/__control" -d '{"rateLimit": 0}'
echo "rate $(elapsed "$t0" "$t1") $RATE $(stat -c %s "$WORK/rate.pdf")" >>"$RESULTS"

python3 - "$RESULTS" "$SIZE_MIB" "$SMALL" "$SMALL_KIB" <<'PY'
import statistics, sys
results = {}
rate = None
for line in open(sys.argv[1]):
    parts = line.split()
    if parts[0] == "rate":
        rate = [float(x) for x in parts[1:]]
        continue
    results[parts[0]] = float(parts[1])
size_mib, small, small_kib = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rounds = sorted({int(k.rsplit(".", 1)[1]) for k in results})

def spread(values, fmt="{:.3f}"):
    values = sorted(values)
    return (fmt.format(values[0]) + " / " + fmt.format(statistics.median(values)) + " / "
            + fmt.format(values[-1]))

names = {"dev": "pavlex-devserver", "sink": "fast sink"}
print(f"{len(rounds)} rounds; figures are min / median / max")
for receiver in ("sink", "dev"):
    big_curl = [results[f"{receiver}.big.curl.{r}"] for r in rounds]
    big_cli = [results[f"{receiver}.big.cli.{r}"] for r in rounds]
    mb = size_mib * 1048576 / 1e6
    print(f"{names[receiver]}: {size_mib} MiB, curl {spread([mb / t for t in big_curl], '{:.0f}')} MB/s, "
          f"pavlex-cli {spread([mb / t for t in big_cli], '{:.0f}')} MB/s (whole command)")
    print(f"  throughput ratio pavlex-cli/curl: "
          f"{spread([c / p for c, p in zip(big_curl, big_cli)])} (target >= 0.9)")
    # The same without each command's fixed start (start-up, sign-in, listings): the
    # 1-file run of the same round taken off.
    one_curl = [results[f"{receiver}.one.curl.{r}"] for r in rounds]
    one_cli = [results[f"{receiver}.one.cli.{r}"] for r in rounds]
    print(f"  transfer only (minus a 1-file run), ratio pavlex-cli/curl: "
          f"{spread([(c - oc) / (p - op) for c, p, oc, op in zip(big_curl, big_cli, one_curl, one_cli)])}; "
          f"1-file run: curl {spread(one_curl, '{:.2f}')} s, pavlex-cli {spread(one_cli, '{:.2f}')} s")
    per_curl = [(results[f"{receiver}.small.curl.{r}"] - results[f"{receiver}.one.curl.{r}"])
                / (small - 1) * 1000 for r in rounds]
    per_cli = [(results[f"{receiver}.small.cli.{r}"] - results[f"{receiver}.one.cli.{r}"])
               / (small - 1) * 1000 for r in rounds]
    print(f"  {small} files of {small_kib} KiB, per file: curl kept-alive "
          f"{spread(per_curl, '{:.2f}')} ms, pavlex-cli {spread(per_cli, '{:.2f}')} ms")
    print(f"  per-file cost pavlex-cli/curl: "
          f"{spread([p / c for c, p in zip(per_curl, per_cli)])} (target <= 1.5)")
    whole_cli = [results[f"{receiver}.small.cli.{r}"] for r in rounds]
    whole_curl = [results[f"{receiver}.small.curl.{r}"] for r in rounds]
    print(f"  {small} files, whole command: curl {spread(whole_curl, '{:.2f}')} s, "
          f"pavlex-cli {spread(whole_cli, '{:.2f}')} s")
    # CPU seconds (user and system) per GiB sent: the big file's run minus the 1-file run.
    gib = size_mib / 1024
    cpu_curl = [(results[f"{receiver}.cpubig.curl.{r}"] - results[f"{receiver}.cpuone.curl.{r}"]) / gib
                for r in rounds]
    cpu_cli = [(results[f"{receiver}.cpubig.cli.{r}"] - results[f"{receiver}.cpuone.cli.{r}"]) / gib
               for r in rounds]
    print(f"  CPU per GiB sent: curl {spread(cpu_curl, '{:.2f}')} s, pavlex-cli {spread(cpu_cli, '{:.2f}')} s; "
          f"ratio pavlex-cli/curl {spread([p / c for c, p in zip(cpu_curl, cpu_cli) if c > 0])} (target <= 1.05)")
    rss = [results[f"{receiver}.rss.cli.{r}"] / 1024 for r in rounds]
    print(f"  pavlex-cli peak memory, {size_mib} MiB upload: {max(rss):.1f} MiB (target < 64)")
if rate:
    seconds, limit, size = rate
    measured = size / seconds
    print(f"devserver rate limit {limit / 1048576:.0f} MiB/s: measured {measured / 1048576:.2f} MiB/s "
          f"({(measured / limit - 1) * 100:+.1f} %, target within 2 %)")
PY
