#!/usr/bin/env bash
# Benchmarks the table browser: installs what is missing, builds, starts throwaway MariaDB servers,
# and runs build/bench/browser_bench, each part in a process of its own so that its memory figure
# is its own (arguments are passed on, see browser_bench --help). Then it races the `select` command
# of dravn6sqladm against the stock client (`mariadb --batch`) on the same table, alternating the
# two, and prints the medians of the wall times, their ratio and the peak memory of each.
# The servers are stopped again at the end, also when a step fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVN_BUILD_DIR:-$top/build}
runs=${DRAVN_BENCH_RUNS:-7}
# shellcheck source=bench/bench_servers.sh
. "$top/bench/bench_servers.sh"
bench_build bench
bench_start_servers bench
export QT_QPA_PLATFORM=offscreen

bench="$build/bench/browser_bench"
"$bench" --part fill "$@"
for part in open orders documents; do
    "$bench" --part "$part" "$@" 2> >(grep -v XDG_RUNTIME_DIR >&2)
done

# select against the stock client on the same table, alternating, each run timed by /usr/bin/time.
table=orders
times=$(mktemp -d /tmp/dravn-bench-times.XXXXXX)
for i in $(seq 1 "$runs"); do
    DRAVN_PASSWORD=$DRAVN_TEST_ROOT_PASSWORD /usr/bin/time -f "%e %M" -o "$times/ours.$i" \
        "$build/src/cli/dravn6sqladm" --server "$DRAVN_TEST_COMPANY_HOST:$DRAVN_TEST_COMPANY_PORT" \
        --database dravn_bench_browser select "$table" >/dev/null
    MYSQL_PWD=$DRAVN_TEST_ROOT_PASSWORD /usr/bin/time -f "%e %M" -o "$times/stock.$i" \
        mariadb --no-defaults --batch -h "$DRAVN_TEST_COMPANY_HOST" -P "$DRAVN_TEST_COMPANY_PORT" -u root \
        -e "SELECT * FROM $table" dravn_bench_browser >/dev/null
done
python3 - "$times" "$runs" "$table" <<'PY'
import statistics, sys
folder, runs, table = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def read(who):
    rows = [open(f"{folder}/{who}.{i}").read().split() for i in range(1, runs + 1)]
    return [float(r[0]) for r in rows], [int(r[1]) / 1024 for r in rows]
ours, ours_mem = read("ours")
stock, stock_mem = read("stock")
print(f"select {table}: ours median {statistics.median(ours):.2f} s (peak {max(ours_mem):.0f} MiB), "
      f"mariadb --batch median {statistics.median(stock):.2f} s (peak {max(stock_mem):.0f} MiB), "
      f"ratio {statistics.median(ours) / statistics.median(stock):.2f} (goal <= 1.2), {runs} runs each")
PY
rm -rf "$times"
