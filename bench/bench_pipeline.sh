#!/usr/bin/env bash
# Four 10 s 1080p clips through the whole pipeline (pavlex-cli upload) to pavlex-devserver,
# against two baselines with the same ffmpeg command lines and curl:
#   - encode-all-then-upload-all;
#   - a shell overlap: the clips encoded one after the other while one uploader sends each
#     output as soon as it is written (the best a script does with one encoder and one link);
# and against the ideal overlap of the pipeline's own run: each clip's encode time (timed
# around ffmpeg) and upload time (as the server saw it), on one encoder and one link with no
# gap. Two cases: encode-bound (the link at 10 Mbit/s) and upload-bound (the link at
# 5 Mbit/s). Each case runs several rounds, the pipeline and the shell overlap taking turns
# to go first; figures are min / median / max over the rounds.
#   bench/bench_pipeline.sh   (PAVLEX_BENCH_ROUNDS=3)
source "$(dirname "$0")/common.sh"
bench_build
bench_setup
ROUNDS=${PAVLEX_BENCH_ROUNDS:-3}
ENCODE_BOUND_RATE=1250000 # bytes per second: 10 Mbit/s
UPLOAD_BOUND_RATE=625000  # 5 Mbit/s

mkdir -p "$WORK/clips"
for i in 1 2 3 4; do
    ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=10,hue=h=$((i * 40))" \
        -f lavfi -i "sine=frequency=$((300 + i * 100)):duration=10" \
        -c:v libx264 -preset ultrafast -qp 18 -c:a aac -shortest "$WORK/clips/clip$i.mov"
done

# The encoder finds ffmpeg on PATH: a wrapper there records the exact command lines it runs
# and the time each takes.
REAL_FFMPEG=$(command -v ffmpeg)
mkdir -p "$WORK/wrap" "$WORK/cmds"
cat >"$WORK/wrap/ffmpeg" <<WRAP
#!/usr/bin/env bash
printf '%s\0' "\$@" >"$WORK/cmds/cmd.\$\$"
start=\$(date +%s.%N)
"$REAL_FFMPEG" "\$@"
status=\$?
echo "\$start \$(date +%s.%N)" >"$WORK/times/time.\$\$"
exit \$status
WRAP
chmod +x "$WORK/wrap/ffmpeg"

bench_server --discard-files
TOKEN=$(bench_token)
RESULTS=$WORK/results.txt
: >"$RESULTS"

set_rate() {
    curl -sS -o /dev/null --cacert "$CA" -d "{\"rateLimit\": $1}" "https://$HOST/__control"
}
server_uploads() {
    curl -sS --cacert "$CA" "https://$HOST/__control" | python3 -c '
import json, sys
state = json.load(sys.stdin)
ups = sorted((r for r in state["requests"] if "put_" in r["path"]), key=lambda r: r["started"])
print(" ".join(str((r["finished"] - r["started"]) / 1000) for r in ups))'
}

# pipeline CASE: one pavlex-cli run; its time, and the ideal overlap of its own stages.
pipeline() {
    rm -rf "$WORK/times"
    mkdir -p "$WORK/times"
    curl -sS -o /dev/null --cacert "$CA" -X POST "https://$HOST/__control/reset"
    set_rate "$2"
    local t0 t1
    t0=$(now)
    PATH="$WORK/wrap:$PATH" cli --json upload --project "Harbour Lights (feature)" \
        --folder Footage "$WORK"/clips/clip{1,2,3,4}.mov >"$WORK/cli.json" 2>"$WORK/cli.err"
    t1=$(now)
    python3 - "$WORK/cli.json" <<'PY' || { cat "$WORK/cli.err" >&2; exit 1; }
import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(0 if len(r["uploaded"]) == 4 and not r["failed"] else 1)
PY
    local encodes
    encodes=$(cat "$WORK"/times/time.* | sort -n | awk '{printf "%.3f ", $2 - $1}')
    echo "$1 pipeline $(elapsed "$t0" "$t1") ideal $encodes| $(server_uploads)" >>"$RESULTS"
}

# shell_overlap CASE RATE: the 20-line script a user would write.
shell_overlap() {
    set_rate "$2"
    local out=$WORK/overlap t0 t1
    rm -rf "$out"
    mkdir -p "$out"
    rm -f "$WORK/queue"
    mkfifo "$WORK/queue"
    t0=$(now)
    (while read -r file; do curl_upload "$file"; done <"$WORK/queue") &
    local uploader=$!
    exec 3>"$WORK/queue"
    for cmd in $(ls -tr "$WORK"/recorded/cmd.*); do
        mapfile -d '' args <"$cmd"
        args[-1]=$out/$(basename "${args[-1]}")
        "$REAL_FFMPEG" "${args[@]}" </dev/null >/dev/null 2>&1
        echo "${args[-1]}" >&3
    done
    exec 3>&-
    wait "$uploader"
    t1=$(now)
    echo "$1 overlap $(elapsed "$t0" "$t1")" >>"$RESULTS"
}

# sequential CASE RATE: encode all, then upload all.
sequential() {
    set_rate "$2"
    local out=$WORK/seq t0 t1
    rm -rf "$out"
    mkdir -p "$out"
    t0=$(now)
    local outputs=()
    for cmd in $(ls -tr "$WORK"/recorded/cmd.*); do
        mapfile -d '' args <"$cmd"
        args[-1]=$out/$(basename "${args[-1]}")
        "$REAL_FFMPEG" "${args[@]}" </dev/null >/dev/null 2>&1
        outputs+=("${args[-1]}")
    done
    for file in "${outputs[@]}"; do curl_upload "$file"; done
    t1=$(now)
    echo "$1 sequential $(elapsed "$t0" "$t1")" >>"$RESULTS"
}

# A first run records the command lines (and warms the caches); it is not counted. Later
# runs write theirs elsewhere, so that the baselines encode exactly these four.
pipeline warmup "$ENCODE_BOUND_RATE"
mv "$WORK/cmds" "$WORK/recorded"
mkdir -p "$WORK/cmds"
: >"$RESULTS"
for case in encode-bound upload-bound; do
    rate=$ENCODE_BOUND_RATE
    [ "$case" = upload-bound ] && rate=$UPLOAD_BOUND_RATE
    for round in $(seq 1 "$ROUNDS"); do
        if [ $((round % 2)) -eq 1 ]; then
            pipeline "$case" "$rate"
            shell_overlap "$case" "$rate"
        else
            shell_overlap "$case" "$rate"
            pipeline "$case" "$rate"
        fi
    done
    sequential "$case" "$rate"
done

python3 - "$RESULTS" "$ROUNDS" <<'PY'
import statistics, sys
rows = [l.split(maxsplit=3) for l in open(sys.argv[1]) if l.strip()]
def mmm(v, f="{:.3f}"):
    return " / ".join(f.format(x) for x in (min(v), statistics.median(v), max(v)))
for case in ("encode-bound", "upload-bound"):
    pipe, ideal, overlap, seq = [], [], [], []
    for r in rows:
        if r[0] != case:
            continue
        if r[1] == "pipeline":
            pipe.append(float(r[2]))
            enc_text, up_text = r[3].split("ideal", 1)[1].split("|")
            enc = [float(x) for x in enc_text.split()]
            up = [float(x) for x in up_text.split()]
            encoded = uploaded = 0.0
            for e, u in zip(enc, up):
                encoded += e
                uploaded = max(encoded, uploaded) + u
            ideal.append(uploaded)
        elif r[1] == "overlap":
            overlap.append(float(r[2]))
        elif r[1] == "sequential":
            seq.append(float(r[2]))
    print(f"{case}, {sys.argv[2]} alternating rounds:")
    print(f"  pipeline s: {mmm(pipe, '{:.2f}')}; shell overlap s: {mmm(overlap, '{:.2f}')}; "
          f"ideal of each pipeline run s: {mmm(ideal, '{:.2f}')}; encode-all-then-upload-all "
          f"s: {seq[0]:.2f} (one run)")
    print(f"  pipeline / its ideal: {mmm([p / i for p, i in zip(pipe, ideal)])} (target <= 1.01)")
    print(f"  shell overlap / the ideal of the pipeline run beside it: "
          f"{mmm([o / i for o, i in zip(overlap, ideal)])}")
    print(f"  pipeline / shell overlap, paired: {mmm([p / o for p, o in zip(pipe, overlap)])}")
    print(f"  pipeline / encode-all-then-upload-all: {statistics.median(pipe) / seq[0]:.3f}")
PY
