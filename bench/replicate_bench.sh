#!/usr/bin/env bash
# Times the replication to the workstation's server against the stock tools, on the same data, the
# same servers and in the same run. The company database holds the whole schema with `orders`
# filled as in the backup benchmark (100,000 rows of about 1.3 KB); the workstation has the same
# database. Three cases, each timed for both tools from the same starting state:
#   (a) nothing changed:           dravn6sqladm replicate  against  pt-table-sync --execute
#   (b) 1 % of the remote rows updated (a later `updated` and a changed value) and 1 % new rows:
#                                  dravn6sqladm replicate  against  pt-table-sync --execute
#   (c) an empty local table:      dravn6sqladm replicate  against
#                                  mariadb-dump --complete-insert --hex-blob DB orders | mariadb DB
# Both tools run over the whole database. pt-table-sync also deletes rows the source lacks, so it
# is a reference for speed only. After every run of ours the local `orders` must equal the remote
# one (CHECKSUM TABLE); where the stock tools' copy differs (they print a FLOAT with six digits)
# that is noted, not fatal. Prints the medians and the ratios against the goals
# ((a) <= 0.2, (b) <= 0.1, (c) <= 0.3).
#
# usage: bench/replicate_bench.sh [--runs N] [--no-build] [--orders N]
#   --runs N      runs of each timing (default 3)
#   --no-build    use the build as it is
#   --orders N    rows of `orders` (default 100000)
# Timing comes from /usr/bin/time; the servers are throwaway servers of scripts/test-servers.sh
# (company on loopback TCP, workstation on its local socket). pt-table-sync comes with the Debian
# package percona-toolkit, which the script installs when it is missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVN_BUILD_DIR:-$top/build}
runs=3
do_build=yes
orders_rows=100000
db=bench
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --no-build) do_build=no; shift ;;
    --orders) orders_rows=$2; shift 2 ;;
    -h|--help) sed -n '2,25p' "$0"; exit 0 ;;
    *) echo "replicate_bench: unknown argument $1" >&2; exit 2 ;;
    esac
done

if ! command -v pt-table-sync >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "Installing percona-toolkit (pt-table-sync)"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends percona-toolkit
fi
cli="$build/src/cli/dravn6sqladm"
# shellcheck source=bench/bench_servers.sh
. "$top/bench/bench_servers.sh"
bench_servers replicate-bench "$do_build"
ours=("$cli" --server "$DRAVN_TEST_COMPANY_HOST:$DRAVN_TEST_COMPANY_PORT" --no-ssl --database "$db" replicate)
checksum() { "$1" -N "$db" -e "CHECKSUM TABLE orders" | cut -f2; }
# pt-table-sync ends with 2 when it found and mended differences: that is success here.
cat >"$work/pt-sync" <<SCRIPT
#!/usr/bin/env bash
pt-table-sync --execute --no-check-slave --databases $db \\
    "F=$work/company.cnf,h=$DRAVN_TEST_COMPANY_HOST,P=$DRAVN_TEST_COMPANY_PORT" \\
    "F=$work/workstation.cnf,h=localhost,S=$DRAVN_TEST_WORKSTATION_SOCKET"
code=\$?
[ \$code -eq 0 ] || [ \$code -eq 2 ]
SCRIPT
chmod +x "$work/pt-sync"
pt_sync=("$work/pt-sync")

echo "Generating the data"
for server in company workstation; do
    "$server" -e "CREATE DATABASE $db"
    "$server" "$db" <"$top/src/schema/company_schema.sql"
done
company "$db" <"$top/bench/backup_data.sql"
company "$db" -e "CALL dravn_fill('orders', $orders_rows, 100, 0)"
# The workstation starts as a copy of the company database: its `orders` as it was before the
# changes of case (b) is kept in orders_before.
"$cli" --server "$DRAVN_TEST_COMPANY_HOST:$DRAVN_TEST_COMPANY_PORT" --no-ssl --database "$db" copy-local orders >/dev/null 2>&1
workstation "$db" -e "CREATE TABLE orders_before LIKE orders; INSERT INTO orders_before SELECT * FROM orders"
# Case (b): every hundredth row changed with a later time, and 1 % new rows after the last id.
changed=$((orders_rows / 100))
company "$db" -e "
    UPDATE orders SET updated = updated + INTERVAL 1 DAY, subject = CONCAT('endra ', id) WHERE id % 100 = 0;
    CREATE TEMPORARY TABLE added SELECT * FROM orders WHERE id <= $changed;
    UPDATE added SET id = id + $orders_rows, updated = updated + INTERVAL 2 DAY;
    INSERT INTO orders SELECT * FROM added;"
# And the workstation's `orders` as the company's is now, for case (a).
workstation "$db" -e "CREATE TABLE orders_after LIKE orders"
"$cli" --server "$DRAVN_TEST_COMPANY_HOST:$DRAVN_TEST_COMPANY_PORT" --no-ssl --database "$db" copy-local orders >/dev/null 2>&1
workstation "$db" -e "INSERT INTO orders_after SELECT * FROM orders"
echo "  orders: $(company -N "$db" -e "SELECT COUNT(*) FROM orders") rows on the company server ($changed changed, $changed new)"

# reset FROM: the workstation's `orders` as the table FROM holds it (empty: no rows).
reset() {
    if [ "$1" = empty ]; then
        workstation "$db" -e "TRUNCATE TABLE orders"
    else
        workstation "$db" -e "TRUNCATE TABLE orders; INSERT INTO orders SELECT * FROM $1"
    fi
}
same_checksum() {
    local source target
    source=$(checksum company)
    target=$(checksum workstation)
    if [ "$source" != "$target" ]; then
        if [ "$2" = ours ]; then
            echo "replicate_bench: CHECKSUM of orders differs after our run ($1): company $source, workstation $target" >&2
            exit 1
        fi
        echo "  note: the local orders differs from the remote one after $2 ($1) (CHECKSUM TABLE)"
    fi
}

for run in $(seq 1 "$runs"); do
    echo "Run $run of $runs"
    reset orders_after
    time_run a_ours "${ours[@]}"
    same_checksum a ours
    time_run a_pt "${pt_sync[@]}"
    [ "$run" = 1 ] && same_checksum a pt-table-sync

    reset orders_before
    time_run b_ours "${ours[@]}"
    same_checksum b ours
    reset orders_before
    time_run b_pt "${pt_sync[@]}"
    [ "$run" = 1 ] && same_checksum b pt-table-sync

    reset empty
    time_run c_ours "${ours[@]}"
    same_checksum c ours
    reset empty
    time_run c_pipe bash -c "mariadb-dump --defaults-file='$work/company.cnf' --complete-insert --hex-blob $db orders |
        mariadb --defaults-file='$work/workstation.cnf' $db"
    [ "$run" = 1 ] && same_checksum c "the pipe"
done

echo
echo "Medians of $runs runs (seconds), ratios against the stock tools:"
printf '%-34s %9s %9s %7s %6s\n' case ours stock ratio goal
report() {
    local what=$1 ref=$2 goal=$3
    awk -v w="$what" -v o="$(median "${ref%%_*}_ours" 1)" -v s="$(median "$ref" 1)" -v g="$goal" 'BEGIN {
        r = o / s
        printf "%-34s %9.2f %9.2f %7.3f %6s  %s\n", w, o, s, r, g, (r <= g) ? "goal reached" : "GOAL MISSED"
    }'
}
report "(a) nothing changed" a_pt 0.2
report "(b) 1 % updated, 1 % new" b_pt 0.1
report "(c) empty local table" c_pipe 0.3
echo "ours = dravn6sqladm replicate (the whole database); stock = pt-table-sync --execute --databases $db"
echo "for (a) and (b), the dump-and-load pipe mariadb-dump --complete-insert --hex-blob | mariadb for (c)"
