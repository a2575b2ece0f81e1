#!/usr/bin/env bash
# Parallel encodes: 8 clips of 1080p through `pavlex-cli encode --jobs N` for N = 1, 2, 4,
# against the very ffmpeg command lines of the --jobs 1 run (recorded by a wrapper on PATH),
# run one at a time and with `xargs -P 2` and `xargs -P 4`, all in one run on one machine.
# Also the cores kept busy (CPU time over wall time) of each.
#   bench/bench_encode.sh   (PAVLEX_BENCH_CLIPS=8, PAVLEX_BENCH_SECONDS=5)
source "$(dirname "$0")/common.sh"
bench_build
bench_setup
CLIPS=${PAVLEX_BENCH_CLIPS:-8}
SECONDS_PER_CLIP=${PAVLEX_BENCH_SECONDS:-5}

mkdir -p "$WORK/clips"
for i in $(seq 1 "$CLIPS"); do
    ffmpeg -v error -f lavfi \
        -i "testsrc2=size=1920x1080:rate=30:duration=$SECONDS_PER_CLIP,hue=h=$((i * 40))" \
        -f lavfi -i "sine=frequency=$((300 + i * 100)):duration=$SECONDS_PER_CLIP" \
        -c:v libx264 -preset ultrafast -qp 18 -c:a aac -shortest "$WORK/clips/clip$i.mov"
done

# The encoder finds ffmpeg on PATH: a wrapper there records the command lines it runs.
REAL_FFMPEG=$(command -v ffmpeg)
mkdir -p "$WORK/wrap" "$WORK/cmds"
cat >"$WORK/wrap/ffmpeg" <<WRAP
#!/usr/bin/env bash
[ -n "\${RECORD:-}" ] && printf '%s\0' "\$@" >"$WORK/cmds/cmd.\$\$"
exec "$REAL_FFMPEG" "\$@"
WRAP
chmod +x "$WORK/wrap/ffmpeg"

RESULTS=$WORK/results.txt
: >"$RESULTS"
# timed NAME COMMAND...: appends "NAME wall-seconds cpu-seconds" (children included).
timed() {
    local name=$1
    shift
    /usr/bin/time -f "%e %U %S" -o "$WORK/time" "$@"
    read -r wall user sys <"$WORK/time"
    echo "$name $wall $(python3 -c "print($user + $sys)")" >>"$RESULTS"
}

for jobs in 1 2 4; do
    rm -rf "$WORK/out"
    record=
    [ "$jobs" = 1 ] && record=1
    RECORD=$record PATH="$WORK/wrap:$PATH" timed "cli.$jobs" "$CLI" encode --output "$WORK/out" \
        --jobs "$jobs" "$WORK"/clips/*.mov >/dev/null 2>"$WORK/cli.err" ||
        { cat "$WORK/cli.err" >&2; exit 1; }
    [ "$(ls "$WORK/out" | wc -l)" = "$CLIPS" ] || { echo "missing outputs" >&2; exit 1; }
    echo "pavlex-cli --jobs $jobs: $(tail -1 "$RESULTS")" >&2
done

# The recorded command lines, each writing to a scratch folder of its own.
mkdir -p "$WORK/lines"
n=0
for cmd in "$WORK"/cmds/cmd.*; do
    n=$((n + 1))
    mapfile -d '' args <"$cmd"
    mkdir -p "$WORK/lines/$n"
    args[-1]=$WORK/lines/$n/$(basename "${args[-1]}")
    printf '%s\0' "${args[@]}" >"$WORK/lines/$n.args"
done
[ "$n" = "$CLIPS" ] || { echo "recorded $n command lines, not $CLIPS" >&2; exit 1; }
run_line() { xargs -0 -a "$1" "$REAL_FFMPEG" -nostdin -v error; }
export -f run_line
export REAL_FFMPEG
timed "seq.1" bash -c 'for f in "$0"/*.args; do run_line "$f" || exit 1; done' "$WORK/lines"
for p in 2 4; do
    timed "xargs.$p" bash -c 'ls "$0"/*.args | xargs -P "$1" -I{} bash -c "run_line {}"' \
        "$WORK/lines" "$p"
done

python3 - "$RESULTS" "$CLIPS" "$SECONDS_PER_CLIP" "$(nproc)" <<'PY'
import sys
r = {}
for line in open(sys.argv[1]):
    name, wall, cpu = line.split()
    r[name] = (float(wall), float(cpu))
print(f"{sys.argv[2]} clips of {sys.argv[3]} s at 1920x1080, {sys.argv[4]} cores")
for name, label in (("seq.1", "ffmpeg command lines one at a time"),
                    ("xargs.2", "the same with xargs -P 2"), ("xargs.4", "the same with xargs -P 4"),
                    ("cli.1", "pavlex-cli encode --jobs 1"), ("cli.2", "pavlex-cli encode --jobs 2"),
                    ("cli.4", "pavlex-cli encode --jobs 4")):
    wall, cpu = r[name]
    print(f"  {label}: {wall:.2f} s, {cpu / wall:.1f} cores busy")
seq = r["seq.1"][0]
print(f"xargs -P 4 finishes {seq / r['xargs.4'][0]:.2f} times sooner than one at a time")
for jobs, p in ((1, "seq.1"), (2, "xargs.2"), (4, "xargs.4")):
    print(f"--jobs {jobs} / {'one at a time' if jobs == 1 else 'xargs -P ' + str(jobs)}: "
          f"{r[f'cli.{jobs}'][0] / r[p][0]:.3f}" + (" (goal <= 1.1)" if jobs == 4 else ""))
PY
