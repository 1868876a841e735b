# Sourced by the benchmark scripts (with $top and $build set). What they share:
#   bench_build NAME           installs what is missing and builds into $build
#   bench_start_servers NAME   starts the throwaway servers of scripts/test-servers.sh (stopped
#                              again when the script ends) and reads their variables; $servers
#   bench_servers NAME BUILD   for the command line ($cli): builds when BUILD is yes, starts the
#                              servers, gives the command line an empty home and both passwords
#                              through the environment, and writes option files for the stock
#                              tools so that no password is on a command line: $work,
#                              $work/company.cnf, $work/workstation.cnf
#   company, workstation       the stock client logged in to either server (arguments passed on)
#   time_run NAME COMMAND...   runs the command under /usr/bin/time and appends "seconds peak-KiB"
#                              to $work/NAME.times; a failing command ends the benchmark
#   median NAME FIELD          the median of one field (1 seconds, 2 peak KiB) of NAME's runs
bench_build() {
    "$top/scripts/install-deps.sh"
    local log
    log=$(mktemp "/tmp/dravn-$1-build.XXXXXX.log")
    echo "Building into $build (log: $log)"
    "$top/scripts/build.sh" >"$log" 2>&1 || { tail -n 40 "$log"; exit 1; }
    rm -f "$log"
}

bench_start_servers() {
    servers=$(mktemp -d "/tmp/dravn-$1.XXXXXX")
    trap '"$top/scripts/test-servers.sh" stop "$servers"' EXIT
    echo "Starting throwaway servers in $servers"
    "$top/scripts/test-servers.sh" start "$servers" 2>"$servers/start.log" || { cat "$servers/start.log"; exit 1; }
    # shellcheck disable=SC1091
    . "$servers/env"
}

bench_servers() {
    local name=$1 do_build=$2
    [ "$do_build" = yes ] && bench_build "$name"
    [ -x "$cli" ] || { echo "$name: $cli is missing; build first" >&2; exit 1; }
    bench_start_servers "$name"
    work="$servers/bench"
    mkdir -p "$work/home"
    # The command line with its own empty home (settings are read, never written); the
    # workstation's server through its socket (MYSQL_UNIX_PORT). Plain TCP, as the stock tools use.
    export HOME="$work/home" APPDATA="$work/home"
    export DRAVN_PASSWORD="$DRAVN_TEST_ROOT_PASSWORD" DRAVN_LOCAL_PASSWORD="$DRAVN_TEST_ROOT_PASSWORD"

    umask 077
    cat >"$work/company.cnf" <<CNF
[client]
user=root
password=$DRAVN_TEST_ROOT_PASSWORD
host=$DRAVN_TEST_COMPANY_HOST
port=$DRAVN_TEST_COMPANY_PORT
protocol=TCP
CNF
    cat >"$work/workstation.cnf" <<CNF
[client]
user=root
password=$DRAVN_TEST_ROOT_PASSWORD
socket=$DRAVN_TEST_WORKSTATION_SOCKET
CNF
    umask 022
}
company() { mariadb --defaults-file="$work/company.cnf" "$@"; }
workstation() { mariadb --defaults-file="$work/workstation.cnf" "$@"; }

time_run() {
    local name=$1
    shift
    if ! /usr/bin/time -f "%e %M" -o "$work/last.time" "$@" >"$work/last.out" 2>&1; then
        echo "benchmark: $name failed:" >&2
        cat "$work/last.out" >&2
        exit 1
    fi
    cat "$work/last.time" >>"$work/$name.times"
}
median() { cut -d' ' -f"$2" "$work/$1.times" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
