#!/usr/bin/env bash
# The longest main-thread stall of the window while a file form takes in 5,000 files (from
# its open panel and as a drop) and a dropped folder of 50,000, through the form's own intake
# with the real probe tool, against the same window doing nothing in the same run
# (bench/bench_mainthread.cpp). Needs a display: run under xvfb-run where there is none.
#   bench/bench_mainthread.sh [ROUNDS]     (3 by default)
#   PAVLEX_BENCH_FILES=5000 PAVLEX_BENCH_FILES_PROBED=5000 (how many of them need the probe)
#   PAVLEX_BENCH_FOLDER=50000 PAVLEX_BENCH_PROBED=1000 (clips among the folder's pictures)
source "$(dirname "$0")/common.sh"
ROUNDS=${1:-3}
FILES=${PAVLEX_BENCH_FILES:-5000}
FOLDER=${PAVLEX_BENCH_FOLDER:-50000}
FILES_PROBED=${PAVLEX_BENCH_FILES_PROBED:-$FILES}
PROBED=${PAVLEX_BENCH_PROBED:-1000}
bench_build_ui bench_mainthread
bench_setup

# One short real clip, so that every probe is a real one that finds a video. FILES_PROBED of
# the 5,000 files need the probe (.mov is not known by its extension), the others are
# pictures, taken by their extension; the big folder is pictures with PROBED clips among
# them. Hard links: the same bytes everywhere.
ffmpeg -v error -f lavfi -i "testsrc=size=160x120:rate=25:duration=0.2" -c:v libx264 \
    -preset ultrafast "$WORK/clip.mov"
python3 - "$WORK" "$FILES" "$FOLDER" "$PROBED" "$FILES_PROBED" <<'PY'
import os, sys
work, files, folder, probed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
files_probed = int(sys.argv[5])
clip = os.path.join(work, "clip.mov")
pic = os.path.join(work, "pic.jpg")
open(pic, "wb").write(b"\xff\xd8\xff\xd9")
os.makedirs(os.path.join(work, "files"))
every = max(1, files // max(1, files_probed))
for i in range(files):
    if files_probed and i % every == 0:
        os.link(clip, os.path.join(work, "files", f"file{i:05d}.mov"))
    else:
        os.link(pic, os.path.join(work, "files", f"file{i:05d}.jpg"))
step = max(1, folder // max(1, probed))
for i in range(folder):
    sub = os.path.join(work, "Big", f"day{i // 1000:02d}")
    os.makedirs(sub, exist_ok=True)
    if probed and i % step == 0:
        os.link(clip, os.path.join(sub, f"shot{i:05d}.mov"))
    else:
        os.link(pic, os.path.join(sub, f"pic{i:05d}.jpg"))
PY
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb} \
    "$BENCH_UI_DIR/bench/bench_mainthread" "$WORK/files" "$WORK/Big" "$WORK/work" "$ROUNDS"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
