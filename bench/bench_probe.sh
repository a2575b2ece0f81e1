#!/usr/bin/env bash
# Adds a folder of 200 clips until every probe has answered (pavlex-cli probe), against
# ffprobe with the same arguments run with xargs -P $(nproc). Several rounds, the two sides
# taking turns to go first; min / median / max of each side and of the paired ratios.
#   bench/bench_probe.sh              (PAVLEX_BENCH_CLIPS=200, PAVLEX_BENCH_ROUNDS=5)
source "$(dirname "$0")/common.sh"
bench_build
bench_setup
COUNT=${PAVLEX_BENCH_CLIPS:-200}
ROUNDS=${PAVLEX_BENCH_ROUNDS:-5}

mkdir -p "$WORK/clips"
for i in $(seq 1 8); do
    ffmpeg -v error -f lavfi -i "testsrc=size=640x360:rate=25:duration=2,hue=h=$((i * 30))" \
        -f lavfi -i "sine=frequency=$((200 + i * 50)):duration=2" -c:v libx264 -preset ultrafast \
        -c:a aac -shortest "$WORK/clip$i.mov"
done
for i in $(seq 1 "$COUNT"); do
    cp "$WORK/clip$(( (i - 1) % 8 + 1 )).mov" "$WORK/clips/clip$i.mov"
done

# The probe's own arguments, recorded once through a wrapper.
REAL_FFPROBE=$(command -v ffprobe)
mkdir -p "$WORK/wrap"
cat >"$WORK/wrap/ffprobe" <<WRAP
#!/usr/bin/env bash
printf '%s\0' "\$@" >"$WORK/probe.args"
exec "$REAL_FFPROBE" "\$@"
WRAP
chmod +x "$WORK/wrap/ffprobe"
PATH="$WORK/wrap:$PATH" "$CLI" probe "$WORK/clip1.mov" >/dev/null
mapfile -d '' args <"$WORK/probe.args"
unset 'args[-1]' # the file

# Warm the page cache for both.
cat "$WORK"/clips/* >/dev/null

cli_probe() {
    local t0 t1
    t0=$(now)
    "$CLI" --json probe "$WORK/clips" >"$WORK/probe.json"
    t1=$(now)
    python3 -c "import json,sys; a=json.load(open('$WORK/probe.json')); sys.exit(0 if len(a)==$COUNT and all(x['isVideo'] for x in a) else 1)"
    echo "cli $(elapsed "$t0" "$t1")" >>"$WORK/results.txt"
}
xargs_probe() {
    local t0 t1
    t0=$(now)
    find "$WORK/clips" -type f -print0 |
        xargs -0 -P "$(nproc)" -n 1 "$REAL_FFPROBE" "${args[@]}" >/dev/null
    t1=$(now)
    echo "xargs $(elapsed "$t0" "$t1")" >>"$WORK/results.txt"
}
: >"$WORK/results.txt"
for round in $(seq 1 "$ROUNDS"); do
    if [ $((round % 2)) -eq 1 ]; then cli_probe; xargs_probe; else xargs_probe; cli_probe; fi
done

python3 - "$WORK/results.txt" "$COUNT" "$ROUNDS" "$(nproc)" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
cli = [float(r[1]) for r in rows if r[0] == "cli"]
xa = [float(r[1]) for r in rows if r[0] == "xargs"]
def mmm(v, f="{:.2f}"):
    return " / ".join(f.format(x) for x in (min(v), statistics.median(v), max(v)))
print(f"probing {sys.argv[2]} clips, {sys.argv[3]} alternating rounds")
print(f"pavlex-cli s min/median/max: {mmm(cli)}; ffprobe with xargs -P {sys.argv[4]}: {mmm(xa)}")
print(f"pavlex-cli / xargs, paired: {mmm([c / x for c, x in zip(cli, xa)], '{:.3f}')} (target <= 1.2)")
PY
