#!/usr/bin/env bash
# Adds a folder of 200 clips until every probe has answered (pavlex-cli probe), against
# ffprobe with the same arguments run with xargs -P $(nproc).
#   bench/bench_probe.sh              (PAVLEX_BENCH_CLIPS=200 by default)
source "$(dirname "$0")/common.sh"
bench_build
bench_setup
COUNT=${PAVLEX_BENCH_CLIPS:-200}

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

t0=$(now)
"$CLI" --json probe "$WORK/clips" >"$WORK/probe.json"
t1=$(now)
t_cli=$(elapsed "$t0" "$t1")
python3 -c "import json,sys; a=json.load(open('$WORK/probe.json')); sys.exit(0 if len(a)==$COUNT and all(x['isVideo'] for x in a) else 1)"

t0=$(now)
find "$WORK/clips" -type f -print0 |
    xargs -0 -P "$(nproc)" -n 1 "$REAL_FFPROBE" "${args[@]}" >/dev/null
t1=$(now)
t_xargs=$(elapsed "$t0" "$t1")

echo "probing $COUNT clips: pavlex-cli ${t_cli} s, ffprobe with xargs -P $(nproc) ${t_xargs} s"
echo "pavlex-cli / xargs: $(ratio "$t_cli" "$t_xargs") (target <= 1.2)"
