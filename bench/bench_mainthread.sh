#!/usr/bin/env bash
# The longest main-thread stall while 200 clips are probed and one clip is encoded (with its
# duration check), measured by a 1 ms timer on the main thread (bench_mainthread.cpp).
#   bench/bench_mainthread.sh          (PAVLEX_BENCH_CLIPS=200 by default)
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BENCH_BUILD_DIR" --target bench_mainthread >&2
bench_setup
COUNT=${PAVLEX_BENCH_CLIPS:-200}

mkdir -p "$WORK/clips"
ffmpeg -v error -f lavfi -i "testsrc=size=640x360:rate=25:duration=2" -f lavfi \
    -i "sine=frequency=440:duration=2" -c:v libx264 -preset ultrafast -c:a aac -shortest \
    "$WORK/clip.mov"
for i in $(seq 1 "$COUNT"); do
    cp "$WORK/clip.mov" "$WORK/clips/clip$i.mov"
done
ffmpeg -v error -f lavfi -i "testsrc=size=1280x720:rate=25:duration=10" -f lavfi \
    -i "sine=frequency=440:duration=10" -c:v libx264 -preset ultrafast -c:a aac -shortest \
    "$WORK/source.mov"
cat "$WORK"/clips/* >/dev/null

"$BENCH_BUILD_DIR/bench/bench_mainthread" "$WORK/clips" "$WORK/source.mov" "$WORK/work"
