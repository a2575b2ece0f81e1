#!/usr/bin/env bash
# The fixed cost of one pavlex-cli command: a 1-byte upload, start to exit (process start,
# sign-in, permissions, the two listings, the quota and the upload), against curl making the
# same six requests over one connection (--next) in one command. Both trust the devserver's
# private CA, as a real set-up with its own CA would. Rounds alternate which side goes
# first; figures are min / median / max over the rounds, wall time and CPU time (user +
# system), and the median of the paired ratios.
#   bench/bench_start.sh   (PAVLEX_BENCH_ROUNDS=15)
source "$(dirname "$0")/common.sh"
bench_build
bench_setup
ROUNDS=${PAVLEX_BENCH_ROUNDS:-15}

bench_server --discard-files
TOKEN=$(bench_token)
head -c 1 /dev/urandom >"$WORK/one.pdf"
RESULTS=$WORK/results.txt
: >"$RESULTS"

api=https://$HOST/api
curl_six() {
    ${CURL_WRAP:-} curl -sS -o /dev/null --cacert "$CA" \
        -d connect_un=demo -d connect_pw=demo -d output_format=json "$api/pavlex/get_token/" \
        --next -sS -o /dev/null --cacert "$CA" -d "auth_token=$TOKEN" -d output_format=json \
        -d user_id=7 "$api/pavlex/get_permissions" \
        --next -sS -o /dev/null --cacert "$CA" -d "auth_token=$TOKEN" -d output_format=json \
        -d section=project "$api/main/select_all/" \
        --next -sS -o /dev/null --cacert "$CA" -d "auth_token=$TOKEN" -d output_format=json \
        -d section=project_category -d order_by=sort_order -d where=project_idEQ12 \
        "$api/main/select_all/" \
        --next -sS -o /dev/null --cacert "$CA" -d "auth_token=$TOKEN" -d output_format=json \
        "$api/pavlex/get_quota/" \
        --next -sS -o /dev/null --cacert "$CA" -F "auth_token=$TOKEN" -F folder_id=201 \
        -F output_format=json -F project_id=12 -F username=demo -F "media_file=@$WORK/one.pdf" \
        "$api/pavlex/put_project_file/"
}
export -f curl_six
export CA TOKEN WORK api

# measure NAME COMMAND...: wall, user and system seconds of one run into the results. The
# wall time is taken in nanoseconds around the run (/usr/bin/time gives hundredths, too
# coarse for curl's few tens of milliseconds); user and system time from /usr/bin/time.
measure() {
    local name=$1 start end
    shift
    start=$(date +%s%N)
    /usr/bin/time -f "%U %S" -o "$WORK/cpu" "$@" >/dev/null 2>"$WORK/err" ||
        { cat "$WORK/err" >&2; exit 1; }
    end=$(date +%s%N)
    echo "$name $(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }') $(cat "$WORK/cpu")" \
        >>"$RESULTS"
}
pavlex_one() {
    measure pavlex bash -c 'echo demo | "$0" --server "$1" --user demo --password-stdin \
        --ca-file "$2" --json upload --project "Harbour Lights (feature)" --folder Footage "$3"' \
        "$CLI" "$HOST" "$CA" "$WORK/one.pdf"
}
curl_one() { measure curl bash -c curl_six; }

# One warm-up of each (page cache, the devserver's first requests), not counted.
pavlex_one
curl_one
: >"$RESULTS"
for round in $(seq 1 "$ROUNDS"); do
    if [ $((round % 2)) -eq 1 ]; then pavlex_one; curl_one; else curl_one; pavlex_one; fi
done

# Instructions, which the machine's load does not change: one run of each under callgrind
# (every thread of the process; curl's six requests, pavlex-cli's whole command).
INSTRUCTIONS=
if command -v valgrind >/dev/null; then
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
            sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -1
    }
    echo demo >"$WORK/password"
    pavlex_ir=$(instructions "$CLI" --server "$HOST" --user demo --password-stdin --ca-file "$CA" \
        --json upload --project "Harbour Lights (feature)" --folder Footage "$WORK/one.pdf" \
        <"$WORK/password")
    curl_ir=$(CURL_WRAP="valgrind --tool=callgrind --callgrind-out-file=/dev/null" \
        bash -c curl_six 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -1)
    INSTRUCTIONS="$pavlex_ir $curl_ir"
fi

python3 - "$RESULTS" "$ROUNDS" $INSTRUCTIONS <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
def series(name, column):
    return [float(r[column]) for r in rows if r[0] == name]
def mmm(values, fmt="{:.3f}"):
    return " / ".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))
wall = {n: series(n, 1) for n in ("pavlex", "curl")}
cpu = {n: [u + s for u, s in zip(series(n, 2), series(n, 3))] for n in ("pavlex", "curl")}
print(f"rounds: {sys.argv[2]} (alternating order)")
for n in ("pavlex", "curl"):
    print(f"{n:7s} wall s min/median/max: {mmm(wall[n])}; CPU s: {mmm(cpu[n], '{:.2f}')}")
ratios = [p / c for p, c in zip(wall["pavlex"], wall["curl"])]
print(f"pavlex-cli / curl, paired wall-time ratios min/median/max: {mmm(ratios, '{:.2f}')} "
      "(target <= 2)")
cpu_ratio = statistics.median(cpu["pavlex"]) / max(statistics.median(cpu["curl"]), 0.005)
print(f"CPU medians pavlex-cli / curl: {cpu_ratio:.1f}")
if len(sys.argv) > 4 and sys.argv[3] and sys.argv[4]:
    p, c = int(sys.argv[3]), int(sys.argv[4])
    print(f"instructions (callgrind, one run each): pavlex-cli {p / 1e6:.1f} M, curl {c / 1e6:.1f} M, "
          f"ratio {p / c:.2f}")
PY
