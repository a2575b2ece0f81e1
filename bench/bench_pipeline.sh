#!/usr/bin/env bash
# Four 10 s 1080p clips through the whole pipeline to pavlex-devserver limited to 10 Mbit/s,
# against encoding them all with the same ffmpeg command lines and then uploading them all
# with curl, and against the ideal overlap of the same run: each clip's encode time (timed
# around ffmpeg) and upload time (as the server saw it), put on one encoder and one link
# with no gap between them.
#   bench/bench_pipeline.sh
source "$(dirname "$0")/common.sh"
bench_build
bench_setup
RATE=${PAVLEX_BENCH_RATE:-1250000} # bytes per second: 10 Mbit/s

mkdir -p "$WORK/clips"
for i in 1 2 3 4; do
    ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=10,hue=h=$((i * 40))" \
        -f lavfi -i "sine=frequency=$((300 + i * 100)):duration=10" \
        -c:v libx264 -preset ultrafast -qp 18 -c:a aac -shortest "$WORK/clips/clip$i.mov"
done

# The encoder finds ffmpeg on PATH: a wrapper there records the exact command lines it runs.
REAL_FFMPEG=$(command -v ffmpeg)
mkdir -p "$WORK/wrap"
cat >"$WORK/wrap/ffmpeg" <<WRAP
#!/usr/bin/env bash
printf '%s\0' "\$@" >"$WORK/cmd.\$\$"
start=\$(date +%s.%N)
"$REAL_FFMPEG" "\$@"
status=\$?
echo "\$start \$(date +%s.%N)" >"$WORK/time.\$\$"
exit \$status
WRAP
chmod +x "$WORK/wrap/ffmpeg"

bench_server --rate-limit "$RATE" --discard-files
TOKEN=$(bench_token)

t0=$(now)
PATH="$WORK/wrap:$PATH" cli --json upload --project "Harbour Lights (feature)" --folder Footage \
    "$WORK"/clips/clip{1,2,3,4}.mov >"$WORK/cli.json" 2>"$WORK/cli.err"
t1=$(now)
t_pipeline=$(elapsed "$t0" "$t1")
python3 - "$WORK/cli.json" <<'PY' || { cat "$WORK/cli.err" >&2; exit 1; }
import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(0 if len(r["uploaded"]) == 4 and not r["failed"] else 1)
PY
# The run's own stage times: encodes from the wrapper, uploads from the server's request log.
stage_encodes=$(cat "$WORK"/time.* | sort -n | awk '{printf "%.3f ", $2 - $1}')
stage_uploads=$(curl -sS --cacert "$CA" "https://$HOST/__control" | python3 -c '
import json, sys
state = json.load(sys.stdin)
ups = sorted((r for r in state["requests"] if "put_" in r["path"]), key=lambda r: r["started"])
print(" ".join(f"{(r['"'"'finished'"'"'] - r['"'"'started'"'"']) / 1000:.3f}" for r in ups))')

# The same command lines, one after the other, then curl for each result.
mkdir -p "$WORK/seq"
encode_times=()
outputs=()
for cmd in $(ls -tr "$WORK"/cmd.*); do
    mapfile -d '' args <"$cmd"
    out=$WORK/seq/$(basename "${args[-1]}")
    args[-1]=$out
    t0=$(now)
    "$REAL_FFMPEG" "${args[@]}" </dev/null >/dev/null 2>&1
    t1=$(now)
    encode_times+=("$(elapsed "$t0" "$t1")")
    outputs+=("$out")
done
upload_times=()
for out in "${outputs[@]}"; do
    t0=$(now)
    curl_upload "$out"
    t1=$(now)
    upload_times+=("$(elapsed "$t0" "$t1")")
done

python3 - "$t_pipeline" "${encode_times[*]}" "${upload_times[*]}" "$stage_encodes" "$stage_uploads" <<'PY'
import sys
pipeline = float(sys.argv[1])
enc = [float(x) for x in sys.argv[2].split()]
up = [float(x) for x in sys.argv[3].split()]
run_enc = [float(x) for x in sys.argv[4].split()]
run_up = [float(x) for x in sys.argv[5].split()]
n = len(enc)
sequential = sum(enc) + sum(up)
# One encoder and one link: clip i uploads once it is encoded and the link is free.
encoded = uploaded = 0.0
for e, u in zip(run_enc, run_up):
    encoded += e
    uploaded = max(encoded, uploaded) + u
ideal = uploaded
print(f"clips: {n}; in the pipeline run: encodes {' '.join(f'{e:.2f}' for e in run_enc)} s, "
      f"uploads {' '.join(f'{u:.2f}' for u in run_up)} s")
print(f"pavlex-cli pipeline {pipeline:.2f} s; encode-all-then-upload-all {sequential:.2f} s "
      f"(encodes {sum(enc):.2f} s, curl uploads {sum(up):.2f} s); ideal overlap {ideal:.2f} s")
print(f"pipeline / sequential: {pipeline / sequential:.3f}")
print(f"pipeline / ideal overlap: {pipeline / ideal:.3f} (target <= 1.05)")
PY
