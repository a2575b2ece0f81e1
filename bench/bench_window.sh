#!/usr/bin/env bash
# The window's start: from the start of the process until the sign-in screen is first drawn,
# against a minimal Qt Widgets window in the same run, rounds alternating which goes first
# (bench/bench_window_pavlex.cpp, bench/bench_window_minimal.cpp); then each one's instruction
# count under callgrind, where valgrind is installed. Needs a display: run under xvfb-run
# where there is none.
#   bench/bench_window.sh [ROUNDS]     (15 by default)
source "$(dirname "$0")/common.sh"
ROUNDS=${1:-15}
bench_build_ui bench_window_pavlex bench_window_minimal
bench_setup
export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# A bus address where nothing listens: the keychain answers at once that it cannot be
# reached (without any address, the bus library would start a bus of its own).
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$ROUNDS" "$BENCH_UI_DIR/bench/bench_window_pavlex" "$BENCH_UI_DIR/bench/bench_window_minimal" <<'PY'
import statistics, subprocess, sys, time
rounds, pavlex, minimal = int(sys.argv[1]), sys.argv[2], sys.argv[3]

def start(program):
    t0 = time.monotonic_ns()
    out = subprocess.run([program], capture_output=True, text=True, timeout=60).stdout
    drawn = [int(l.split()[1]) for l in out.splitlines() if l.startswith("drawn ")]
    if not drawn:
        sys.exit(f"{program} did not report its first paint")
    return (drawn[0] - t0) / 1e6

# One unmeasured start of each: the libraries are in the page cache for both.
start(pavlex); start(minimal)
p, m, r = [], [], []
for i in range(rounds):
    if i % 2 == 0:
        a = start(pavlex); b = start(minimal)
    else:
        b = start(minimal); a = start(pavlex)
    p.append(a); m.append(b); r.append(a / b)
    print(f"round {i + 1}: pavlex {a:.1f} ms, minimal Qt window {b:.1f} ms, ratio {a / b:.2f}")
def s(v, f="%.1f"):
    v = sorted(v)
    return f"{f % v[0]} / {f % statistics.median(v)} / {f % v[-1]}"
print(f"sign-in screen drawn: {s(p)} ms (min / median / max of {rounds})")
print(f"minimal Qt window drawn: {s(m)} ms")
print(f"paired ratio pavlex / minimal: {s(r, '%.2f')} (goal <= 1.5)")
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Instructions, which the machine's load does not change: one start of each under callgrind
# (every thread, from the start of the process to its exit after the first paint).
if command -v valgrind >/dev/null; then
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
            sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -1
    }
    pavlex_ir=$(instructions "$BENCH_UI_DIR/bench/bench_window_pavlex")
    minimal_ir=$(instructions "$BENCH_UI_DIR/bench/bench_window_minimal")
    python3 -c "import sys; p, m = int(sys.argv[1]), int(sys.argv[2]); \
print(f'instructions (callgrind, one start each): pavlex {p / 1e6:.1f} M, minimal Qt window ' \
      f'{m / 1e6:.1f} M, ratio {p / m:.2f}')" "$pavlex_ir" "$minimal_ir"
fi
