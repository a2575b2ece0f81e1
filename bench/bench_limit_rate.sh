#!/usr/bin/env bash
# How closely `--limit-rate` holds its cap: pavlex-cli uploads 200 MiB at 20 MB/s to
# pavlex-devserver (which discards the bodies) as one file, and again as 50 files of
# 4 MiB, so that the cap is seen to hold across files too. The mean speed is the bytes the
# server received over the time from the first upload's start to the last one's end, as the
# server's request log has them (sign-in and listings drop out). Also one run without a
# limit, to show that the cap, not the machine, sets the pace.
#   bench/bench_limit_rate.sh   (PAVLEX_BENCH_RATE=20M, PAVLEX_BENCH_SIZE_MIB=200,
#                                PAVLEX_BENCH_PIECES=50, PAVLEX_BENCH_ROUNDS=3)
source "$(dirname "$0")/common.sh"
bench_build
bench_setup
RATE=${PAVLEX_BENCH_RATE:-20M}
SIZE_MIB=${PAVLEX_BENCH_SIZE_MIB:-200}
PIECES=${PAVLEX_BENCH_PIECES:-50}
ROUNDS=${PAVLEX_BENCH_ROUNDS:-3}

# PDFs are taken as they are, without probing or encoding: only the upload is measured.
mkdir -p "$WORK/one" "$WORK/pieces"
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom >"$WORK/one/big.pdf"
split -n "$PIECES" -d -a 3 --additional-suffix=.pdf "$WORK/one/big.pdf" "$WORK/pieces/p"

bench_server --discard-files

# upload_run NAME [--limit-rate RATE] FILES...: one upload; appends "NAME bytes seconds".
upload_run() {
    local name=$1
    shift
    curl -sS -o /dev/null --cacert "$CA" -X POST "https://$HOST/__control/reset" -d ''
    cli --json upload --project "Harbour Lights (feature)" --folder Footage "$@" \
        >"$WORK/cli.json" 2>"$WORK/cli.err" || { cat "$WORK/cli.err" >&2; exit 1; }
    curl -sS --cacert "$CA" "https://$HOST/__control" | python3 -c '
import json, sys
ups = [r for r in json.load(sys.stdin)["requests"] if "put_" in r["path"]]
size = sum(int(r["headers"]["Content-Length"]) for r in ups)
start = min(r["started"] for r in ups)
end = max(r["finished"] for r in ups)
print(sys.argv[1], size, (end - start) / 1000)' "$name" >>"$RESULTS"
}

RESULTS=$WORK/results.txt
: >"$RESULTS"
for round in $(seq 1 "$ROUNDS"); do
    upload_run "one.$round" --limit-rate "$RATE" "$WORK/one/big.pdf"
    upload_run "pieces.$round" --limit-rate "$RATE" "$WORK"/pieces/*.pdf
    echo "round $round: $(grep "\.$round " "$RESULTS" | tr '\n' ' ')" >&2
done
upload_run "unlimited.1" "$WORK/one/big.pdf"

python3 - "$RESULTS" "$RATE" "$SIZE_MIB" "$PIECES" <<'PY'
import statistics, sys
rate_text = sys.argv[2]
unit = {"K": 1e3, "M": 1e6, "G": 1e9}.get(rate_text[-1:].upper(), 1.0)
cap = float(rate_text[:-1] if unit != 1.0 else rate_text) * unit
runs = {}
for line in open(sys.argv[1]):
    name, size, seconds = line.split()
    runs.setdefault(name.split(".")[0], []).append(int(size) / float(seconds))
print(f"--limit-rate {rate_text} ({cap / 1e6:g} MB/s), {sys.argv[3]} MiB; mean speed as the "
      "server received it, min / median / max over the rounds")
for kind, label in (("one", "one file"), ("pieces", f"{sys.argv[4]} files")):
    speeds = sorted(runs[kind])
    off = [(s / cap - 1) * 100 for s in speeds]
    print(f"  {label}: {speeds[0] / 1e6:.2f} / {statistics.median(speeds) / 1e6:.2f} / "
          f"{speeds[-1] / 1e6:.2f} MB/s ({min(off):+.1f} % to {max(off):+.1f} %, target within 5 %)")
print(f"  without a limit: {runs['unlimited'][0] / 1e6:.0f} MB/s")
PY
