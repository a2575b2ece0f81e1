#!/usr/bin/env bash
# Uploads one 1 GiB file to pavlex-devserver with pavlex-cli and with `curl -F`, and prints
# the client's throughput as a ratio of curl's and the client's peak memory.
#   bench/bench_upload.sh            (PAVLEX_BENCH_SIZE_MIB=1024 by default)
source "$(dirname "$0")/common.sh"
bench_build
bench_setup
SIZE_MIB=${PAVLEX_BENCH_SIZE_MIB:-1024}

# A PDF is taken as it is, without probing or encoding: only the upload is measured.
FILE=$WORK/big.pdf
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom >"$FILE"

bench_server --discard-files
TOKEN=$(bench_token)

best_curl=
best_cli=
peak_kib=0
for round in 1 2; do
    t0=$(now)
    curl_upload "$FILE"
    t1=$(now)
    t_curl=$(elapsed "$t0" "$t1")

    t0=$(now)
    /usr/bin/time -f '%M' -o "$WORK/rss" \
        bash -c 'echo demo | "$0" --server "$1" --user demo --password-stdin --ca-file "$2" --json \
                 upload --project "Harbour Lights (feature)" --folder Footage "$3" >"$4" 2>"$5"' \
        "$CLI" "$HOST" "$CA" "$FILE" "$WORK/cli.json" "$WORK/cli.err"
    t1=$(now)
    t_cli=$(elapsed "$t0" "$t1")
    grep -q '"uploaded"' "$WORK/cli.json" || { cat "$WORK/cli.err" >&2; exit 1; }
    rss=$(tail -1 "$WORK/rss")
    [ "$rss" -gt "$peak_kib" ] && peak_kib=$rss
    echo "round $round: curl ${t_curl}s, pavlex-cli ${t_cli}s, peak RSS ${rss} KiB" >&2
    if [ -z "$best_curl" ] || python3 -c "import sys; sys.exit(not $t_curl < $best_curl)"; then best_curl=$t_curl; fi
    if [ -z "$best_cli" ] || python3 -c "import sys; sys.exit(not $t_cli < $best_cli)"; then best_cli=$t_cli; fi
done

echo "upload of ${SIZE_MIB} MiB: curl ${best_curl} s, pavlex-cli ${best_cli} s (best of 2)"
echo "throughput ratio pavlex-cli/curl: $(ratio "$best_curl" "$best_cli") (target >= 0.9)"
echo "pavlex-cli peak memory: $(python3 -c "print(f'{$peak_kib/1024:.1f}')") MiB (target < 64)"
